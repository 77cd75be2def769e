// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT
// Nothing: the target that precompiles a group's headers needs a source of its own to compile.
