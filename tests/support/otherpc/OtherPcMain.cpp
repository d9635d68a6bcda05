// Another PC in the middle of its save on a shared file, as a process of its own: it opens
// the database named on its command line, takes the file's exclusive lock, says "locked"
// and holds the lock until its standard input ends, then gives it back and says
// "released". Shared files keep a rollback journal, where this lock keeps every other
// program's readers out.
#include <sqlite3.h>

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATABASE\n", argv[0]);
        return 2;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return 1;
    }
    sqlite3_busy_timeout(db, 10000);
    if (sqlite3_exec(db, "begin exclusive", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    for (int c = std::getchar(); c != EOF; c = std::getchar()) { }
    const bool rolledBack = sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    std::printf("released\n");
    std::fflush(stdout);
    return rolledBack ? 0 : 1;
}
