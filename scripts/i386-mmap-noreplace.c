/* Preloaded into the 32-bit programs that scripts/i386-emulation.sh runs through
 * qemu-i386-static 7.2, which takes MAP_FIXED_NOREPLACE for a mere hint: asked for a range that
 * is taken, it searches the guest's address space page by page for another place and maps
 * that. 32-bit Wine reserves its address space at start-up by halving every range it does not
 * get down to 64 KB pieces, keeps each wrong place above 2 GB as reserved, and so asks again
 * tens of thousands of times, each one a search: about 40 seconds for every process start.
 * Here the flag gets the kernel's meaning back: a mapping that does not land where it was asked
 * for is undone and the call fails with EEXIST.
 *
 * Freestanding (no headers, no C library at link time): mmap and mmap64 go to the kernel
 * through the old one-argument mmap call, and errno is set through the C library's
 * __errno_location, which the program has loaded. */

typedef unsigned int size_t;
typedef long off_t;
typedef long long off64_t;

#define QOZ_MAP_FIXED 0x10
#define QOZ_MAP_FIXED_NOREPLACE 0x100000
#define QOZ_EINVAL 22
#define QOZ_EEXIST 17
#define QOZ_SYS_OLD_MMAP 90
#define QOZ_SYS_MUNMAP 91
#define QOZ_PAGE_MASK 0xfffull

extern int* __errno_location(void);

static long qoz_syscall2(long number, long first, long second) {
  long result;
  __asm__ volatile("int $0x80" : "=a"(result) : "a"(number), "b"(first), "c"(second) : "memory");
  return result;
}

/* The kernel's answer: an address, or minus the error number. */
static long qoz_kernel_mmap(void* address, size_t length, int protection, int flags, int fd,
                            unsigned long offset) {
  unsigned long arguments[6] = {(unsigned long)address,    length,
                                (unsigned long)protection, (unsigned long)flags,
                                (unsigned long)fd,         offset};
  return qoz_syscall2(QOZ_SYS_OLD_MMAP, (long)arguments, 0);
}

static int qoz_failed(long answer) { return (unsigned long)answer > 0xfffff000ul; }

static void* qoz_fail(int error) {
  *__errno_location() = error;
  return (void*)-1;
}

static void* qoz_mmap(void* address, size_t length, int protection, int flags, int fd,
                      off64_t offset) {
  if ((offset & QOZ_PAGE_MASK) != 0 || offset < 0 || offset > 0xffffffffll)
    return qoz_fail(QOZ_EINVAL);
  long answer;
  if ((flags & QOZ_MAP_FIXED_NOREPLACE) && !(flags & QOZ_MAP_FIXED)) {
    answer = qoz_kernel_mmap(address, length, protection, flags & ~QOZ_MAP_FIXED_NOREPLACE, fd,
                             (unsigned long)offset);
    if (!qoz_failed(answer) && (void*)answer != address) {
      qoz_syscall2(QOZ_SYS_MUNMAP, answer, (long)length);
      answer = -QOZ_EEXIST;
    }
  } else {
    answer = qoz_kernel_mmap(address, length, protection, flags, fd, (unsigned long)offset);
  }
  if (qoz_failed(answer)) return qoz_fail((int)-answer);
  return (void*)answer;
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  return qoz_mmap(address, length, protection, flags, fd, offset);
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd, off64_t offset) {
  return qoz_mmap(address, length, protection, flags, fd, offset);
}
