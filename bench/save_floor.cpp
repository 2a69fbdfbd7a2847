// What any careful save of a file costs at least, as a whole process that links nothing but
// the C library's system calls: the file read, its bytes written to a new file beside it,
// that file flushed, renamed over the first, and the folder flushed. bench/compare sets
// add-unit beside it, so that the figure tells what the edit costs beyond the save itself.
// Usage: save_floor FILE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: save_floor FILE\n");
    return 2;
  }
  const std::string file = argv[1];
  const std::string scratch = file + ".save-floor";
  const std::string::size_type slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);

  std::vector<char> bytes;
  const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return 1;
  for (char block[1 << 16];;) {
    const ssize_t n = ::read(in, block, sizeof block);
    if (n < 0) return 1;
    if (n == 0) break;
    bytes.insert(bytes.end(), block, block + n);
  }
  ::close(in);

  const int out = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return 1;
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(out) != 0 || ::close(out) != 0 || ::rename(scratch.c_str(), file.c_str()) != 0) return 1;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || ::fsync(dir) != 0) return 1;
  ::close(dir);
  return 0;
}
