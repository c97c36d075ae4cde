// dravo's entry point.
#include "tool.h"

int main(int argc, char** argv) {
    return dravo::run(std::vector<std::string>(argv + 1, argv + argc));
}
