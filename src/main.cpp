// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "application.h"

int main(int argc, char *argv[]) { return tirvane::runApplication(argc, argv); }
