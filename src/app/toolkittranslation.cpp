// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "toolkittranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace tirvane {

QTranslator *loadToolkitTranslation(const QLocale &locale)
{
    // The toolkit's texts are written in English; a C locale means the same. The language
    // the user reads first is the one translations are looked up for.
    const QStringList languages = locale.uiLanguages();
    const QLocale::Language first
        = languages.isEmpty() ? QLocale::C : QLocale(languages.first()).language();
    if (first == QLocale::C || first == QLocale::English)
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    translator->setParent(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator.get());
    return translator.release();
}

} // namespace tirvane
