#include "application.h"

int main(int argc, char *argv[]) { return tirvane::runApplication(argc, argv); }
