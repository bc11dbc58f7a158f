// The server put together: the routes of every request (the API, the
// board's pages, the page's files, witnessed play's WebSocket), the
// listener, and the stop on SIGTERM or SIGINT.
#pragma once

struct App;

// Serves until SIGTERM or SIGINT, then takes no new request, finishes what
// it acknowledged, and returns the exit status.
int serve(App& app);
