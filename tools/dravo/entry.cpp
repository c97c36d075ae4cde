// dravo's entry point.
#include "tool.h"

int main(int argc, char** argv) {
    // The program's name goes separately from the words after it.
    return dravo::runAs(argc > 0 ? argv[0] : "dravo",
                        std::vector<std::string>(argv + 1, argv + argc));
}
