// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

class QLocale;
class QTranslator;

namespace tirvane {

// Puts the toolkit's own texts (the colour chooser's labels and buttons) into the language of
// the locale, from the translations installed with the toolkit. Returns the translator, which
// the application object owns, or nullptr where the locale needs none (C, English) or none is
// installed for its language. The menu keeps its own captions whatever the language.
QTranslator *loadToolkitTranslation(const QLocale &locale);

} // namespace tirvane
