// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

namespace tirvane {

// Keeps the toolkit from starting a D-Bus session bus of its own where the user has none.
// Where no bus is set, D-Bus starts one through dbus-launch as the toolkit first asks for it:
// that writes into the user's home and leaves a bus daemon and an accessibility bus running
// after the program has ended. A bus the user has, in the environment, in the runtime folder
// or started earlier for the same X display, is used as before. Call before the application
// object exists.
void keepFromStartingSessionBus();

} // namespace tirvane
