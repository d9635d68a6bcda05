// tavdesk-test-lock FILE [exclusive|write] [RELEASE_AFTER_MS]
// Another PC for the tests, in a process of its own: it takes the lock of a database file
// as another PC's save does (the exclusive lock, which keeps every reader out of a file
// with a rollback journal, or the write lock alone), says "locked" once it holds it, and
// lets go when a line comes on its input, when the input ends, or by itself after
// RELEASE_AFTER_MS; then it says "released".
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tavdesk-test-lock FILE [exclusive|write] [RELEASE_AFTER_MS]\n");
        return 2;
    }
    const bool write = argc > 2 && std::strcmp(argv[2], "write") == 0;
    const int releaseAfterMs = argc > 3 ? std::atoi(argv[3]) : -1;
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
    pollfd input { STDIN_FILENO, POLLIN, 0 };
    (void)poll(&input, 1, releaseAfterMs);
    sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}
