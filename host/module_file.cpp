// Reads the ELF header, the program headers and the section table extent of a module file and
// checks them against the file's size.
#include "host/module_file.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#else
#error "no ELF machine for this architecture"
#endif

bool readAt(int fd, uint64_t offset, void* out, size_t bytes) {
  size_t got = 0;
  while (got < bytes) {
    const ssize_t n = ::pread(fd, static_cast<char*>(out) + got, bytes - got, off_t(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += size_t(n);
  }
  return true;
}

// a + b <= limit without overflow.
bool fits(uint64_t a, uint64_t b, uint64_t limit) {
  return a <= limit && b <= limit - a;
}

bool check(int fd, uint64_t size, std::string& why) {
  Elf64_Ehdr eh;
  if (size < sizeof eh || !readAt(fd, 0, &eh, sizeof eh) ||
      std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) {
    why = "not an ELF file";
    return false;
  }
  if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB ||
      eh.e_machine != kMachine) {
    why = "an ELF file for another machine or word size";
    return false;
  }
  if (eh.e_type != ET_DYN) {
    why = "not a shared object";
    return false;
  }
  if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 ||
      !fits(eh.e_phoff, uint64_t(eh.e_phnum) * sizeof(Elf64_Phdr), size)) {
    why = "the file is cut short (program headers)";
    return false;
  }
  if (eh.e_shnum != 0 && !fits(eh.e_shoff, uint64_t(eh.e_shnum) * eh.e_shentsize, size)) {
    why = "the file is cut short (section table)";
    return false;
  }
  std::vector<Elf64_Phdr> ph(eh.e_phnum);
  if (!readAt(fd, eh.e_phoff, ph.data(), ph.size() * sizeof(Elf64_Phdr))) {
    why = "the program headers cannot be read";
    return false;
  }
  for (const Elf64_Phdr& p : ph)
    if ((p.p_type == PT_LOAD || p.p_type == PT_DYNAMIC) && !fits(p.p_offset, p.p_filesz, size)) {
      why = "the file is cut short (a segment lies past its end)";
      return false;
    }
  return true;
}

}  // namespace

bool moduleFileLoadable(const std::string& path, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok)
    why = std::strerror(errno);
  else if (!S_ISREG(st.st_mode))
    why = S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file";
  else
    ok = check(fd, uint64_t(st.st_size), why);
  if (!ok && why.empty()) why = "not a loadable module";
  ::close(fd);
  return ok && why.empty();
}
