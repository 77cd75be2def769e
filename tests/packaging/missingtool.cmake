# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
# Stands in for a checking tool that the build machine lacks, so that its test fails and says
# how to get it rather than passing unseen.
message(FATAL_ERROR "${PROGRAM} is missing: install the Debian package ${PACKAGE}")
