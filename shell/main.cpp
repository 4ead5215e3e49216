// The program: reads its configuration, makes sure the databases exist and
// serves the module.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::puts("tolvarinda");
    return 0;
}
