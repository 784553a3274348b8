// tessaly-cups-filter: the program CUPS runs as the queue's filter. It runs `tessaly cups filter`
// with the same arguments, found from the filter's own place: beside it in the build tree, or in
// the prefix's bin/ when installed under PREFIX/lib/cups/filter. CUPS gives a filter a minimal
// environment, so nothing is looked up on PATH.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string ProgramDirectory() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  const std::string path(buffer.data(), static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/'));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string directory = ProgramDirectory();
  const std::string candidates[] = {directory + "/tessaly", directory + "/../../../bin/tessaly"};
  std::vector<char*> arguments = {const_cast<char*>("tessaly"), const_cast<char*>("cups"),
                                  const_cast<char*>("filter"), const_cast<char*>("--")};
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  arguments.push_back(nullptr);
  for (const std::string& program : candidates) {
    if (access(program.c_str(), X_OK) != 0) continue;
    execv(program.c_str(), arguments.data());
    std::fprintf(stderr, "ERROR: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
  }
  std::fprintf(stderr, "ERROR: cannot find the tessaly program beside %s or in its bin folder\n",
               directory.c_str());
  return 1;
}
