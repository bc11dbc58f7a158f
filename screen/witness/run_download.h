// A run's recording straight from a Gulpquest server, for --replay URL:
// http://HOST:PORT/runs/ID (the board's page of the run) or its
// /api/v1/runs/ID/recording. Plain HTTP: this build has no TLS.
#pragma once

#include <cstddef>
#include <string>

namespace run_download {

// Whether --replay's text is a URL rather than a file.
bool is_url(const std::string& text);

// Fetches the recording (at most `most_bytes`) into `text`, waiting a few
// seconds at most; "" or why not.
std::string fetch(const std::string& url, std::size_t most_bytes, std::string& text);

}  // namespace run_download
