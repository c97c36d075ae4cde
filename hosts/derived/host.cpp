// A host class derived from the exported class, as a mingw-w64 host writes
// one: the derived constructor calls CBrelDravo's base-object constructor,
// the implicit copy assignment calls CBrelDravo::operator=, both through the
// import library. Prints one line per check; the exit code is the number of
// failed checks.
#include <cstdio>

#include "BrelDravo.h"

namespace {

int failures = 0;

void check(const char* name, bool passed) {
    std::printf("%s %s\n", passed ? "ok" : "FAILED", name);
    if (!passed) ++failures;
}

class Board : public CBrelDravo {
public:
    Board() : answer(fnBrelDravo()) {}
    int answer;
};

// A second level, so the base-object constructor is also called from a
// constructor that is itself called as a base.
class NamedBoard : public Board {
public:
    explicit NamedBoard(const char* boardName) : name(boardName) {}
    const char* name;
};

}  // namespace

int main() {
    Board board;
    check("derived class constructed", board.answer == 42);

    NamedBoard named("left");
    NamedBoard other("right");
    check("class derived twice constructed", named.answer == 42 && named.name[0] == 'l');
    Board* heap = new NamedBoard("heap");
    check("derived class constructed by new", heap->answer == 42);
    delete static_cast<NamedBoard*>(heap);

    other.answer = 7;
    NamedBoard& assigned = (other = named);
    check("derived copy assignment copies the derived members",
          &assigned == &other && other.answer == 42 && other.name == named.name);

    std::printf("%s\n", failures == 0 ? "all checks passed" : "some checks FAILED");
    std::fflush(stdout);
    return failures;
}
