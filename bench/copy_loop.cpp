// A plain read/write copy through a 1 MiB buffer: what any program that
// reads and writes a file through its own memory pays before doing any work
// on the bytes. cat copies inside the kernel, so it cannot show that.
//
//   copy_loop IN OUT
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: copy_loop IN OUT\n");
        return 2;
    }
    const int in = ::open(argv[1], O_RDONLY);
    const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) {
        std::perror("copy_loop");
        return 1;
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            std::perror("copy_loop: read");
            return 1;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w <= 0) {
                std::perror("copy_loop: write");
                return 1;
            }
            done += w;
        }
    }
    return ::close(out) == 0 ? 0 : 1;
}
