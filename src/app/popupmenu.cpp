// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "popupmenu.h"

#include "accesskeys.h"
#include "imagelist.h"

#include <QAction>
#include <QMenu>

namespace tirvane {

namespace {

// Builds a tree of menus from flat rows and gives each level its access keys when it is first
// about to show. buildPopupMenu makes one QMenu per level through newLevel and finds parents by
// object name, so the names in the rows are what ties the tree together. Items hold their own text
// and pass their trigger on to the action.
const QString separatorText = QString::fromUtf16(separator);

void giveAccessKeys(QMenu *level)
{
    const QList<QAction *> items = level->actions();
    QStringList captions;
    // Separators keep a place in the list so that captions and items share the same indices.
    for (const QAction *item : items)
        captions.append(item->isSeparator() ? separatorText : item->text());
    const QStringList keyed = withAccessKeys(captions);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!items[i]->isSeparator())
            items[i]->setText(keyed[i]);
}

QMenu *newLevel(const QString &name, QWidget *parent)
{
    auto *level = new QMenu(parent);
    level->setObjectName(name);
    // Single shot, so captions that already have their keys are not put through withAccessKeys
    // again.
    QObject::connect(
        level, &QMenu::aboutToShow, level, [level] { giveAccessKeys(level); },
        Qt::SingleShotConnection);
    return level;
}

} // namespace

QMenu *buildPopupMenu(std::span<const MenuRow> rows, const QObject &actionList,
                      const TImageList &images, QWidget *owner)
{
    QMenu *top = newLevel(QLatin1String(topLevel), owner);
    for (const MenuRow &row : rows) {
        const QString name = QLatin1String(row.name);
        // The search goes through all descendants of the owner, so it finds the top menu and
        // nested submenus alike.
        auto *parent = owner->findChild<QMenu *>(QLatin1String(row.parent));
        const auto *action = row.action
            ? actionList.findChild<QAction *>(QLatin1String(row.action), Qt::FindDirectChildrenOnly)
            : nullptr;
        const QString caption = row.caption ? QString::fromUtf16(row.caption)
            : action                        ? action->text()
                                            : QString();
        QAction *item = nullptr;
        // Tested before the missing action, since separator rows have no action either and would
        // otherwise become submenus.
        if (caption == separatorText) {
            item = parent->addSeparator();
        } else if (!action) {
            QMenu *sub = newLevel(name, parent);
            sub->setTitle(caption);
            item = parent->addMenu(sub);
        } else {
            item = parent->addAction(caption);
            QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
        }
        item->setObjectName(name);
        if (row.image >= 0)
            item->setIcon(images.icon(row.image));
    }
    return top;
}

} // namespace tirvane
