// The Windows program is a GUI program: started from Explorer it opens no
// console window. Started from a console (cmd, PowerShell), it writes --help,
// --version and start-up failures there: before main, standard output and
// error that lead nowhere are joined to the console of the parent process.
// Those redirected to a file or a pipe stay where they are.
#include <windows.h>

#include <cstdio>

namespace {

bool leads_somewhere(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

struct ParentConsole {
  ParentConsole() {
    const bool out = leads_somewhere(STD_OUTPUT_HANDLE);
    const bool error = leads_somewhere(STD_ERROR_HANDLE);
    if ((out && error) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!out) (void)std::freopen("CONOUT$", "w", stdout);
    if (!error) (void)std::freopen("CONOUT$", "w", stderr);
  }
};

// Compiled into the program itself (not a library), so it is always there.
const ParentConsole parent_console;

}  // namespace
