// tavdesk-test-lock FILE [exclusive|write|index] [RELEASE_AFTER_MS]
// Another PC for the tests, in a process of its own: it takes the lock of a database file
// as another PC's save does (the exclusive lock, which keeps every reader out of a file
// with a rollback journal, or the write lock alone), or, with "index", the locks of the
// write-ahead log's index (bytes 120 to 127 of FILE-shm, as SQLite's unix layer places
// them: the writer's, the checkpointer's, the recovery's and the five readers'), as a
// program stopped in the middle of a recovery or a checkpoint holds them. It says "locked"
// once it holds the lock, and lets go when a line comes on its input, when the input ends,
// or by itself after RELEASE_AFTER_MS; then it says "released".
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace
{
void waitForRelease(int releaseAfterMs)
{
    pollfd input { STDIN_FILENO, POLLIN, 0 };
    (void)poll(&input, 1, releaseAfterMs);
}

int holdLogIndex(const char *file, int releaseAfterMs)
{
    const std::string index = std::string(file) + "-shm";
    const int fd = ::open(index.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "cannot open %s\n", index.c_str());
        return 1;
    }
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 120;
    lock.l_len = 8;
    if (::fcntl(fd, F_SETLKW, &lock) != 0) {
        std::fprintf(stderr, "cannot lock %s\n", index.c_str());
        ::close(fd);
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    waitForRelease(releaseAfterMs);
    ::close(fd);
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tavdesk-test-lock FILE [exclusive|write|index] [RELEASE_AFTER_MS]\n");
        return 2;
    }
    const bool write = argc > 2 && std::strcmp(argv[2], "write") == 0;
    const int releaseAfterMs = argc > 3 ? std::atoi(argv[3]) : -1;
    if (argc > 2 && std::strcmp(argv[2], "index") == 0)
        return holdLogIndex(argv[1], releaseAfterMs);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    char *error = nullptr;
    if (sqlite3_exec(db, write ? "begin immediate" : "begin exclusive", nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "cannot lock %s: %s\n", argv[1], error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    waitForRelease(releaseAfterMs);
    sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}
