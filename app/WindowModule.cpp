#include "app/WindowModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace app {

namespace {

// The folder of the running executable as the system reports it.
std::string ExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  const std::string exe(path, static_cast<std::size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

}  // namespace

int RunWindow(int argc, char** argv) {
  const std::string module = ExecutableFolder() + "/" + kWindowModuleName;
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto* main = handle ? reinterpret_cast<WindowMain*>(::dlsym(handle, kWindowMainSymbol)) : nullptr;
  if (!main) {
    std::fprintf(stderr, "numoria: %s\n", ::dlerror());
    return 1;
  }
  // Never unloaded: the toolkit's threads and exit handlers may outlive
  // the call.
  return main(argc, argv);
}

}  // namespace app
