#pragma once
// What a dialog shows in words, for tests of the language bundles: its
// title, then the text of each label, button and group box, each tool tip
// and each table heading of its children, in child order. The standard
// buttons of a button box are the toolkit's and are left out, and so is a
// text without a letter ("...").
#include "platform/Resources.h"
#include "platform/ScopedHook.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

inline QStringList ShownTexts(const QWidget& dialog)
{
    QStringList texts;
    const auto add = [&texts](const QString& text) {
        for (const QChar c : text)
            if (c.isLetter()) {
                texts << text;
                return;
            }
    };
    add(dialog.windowTitle());
    for (const QWidget* w : dialog.findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            add(label->text());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            const auto* box = qobject_cast<const QDialogButtonBox*>(button->parentWidget());
            if (!box || box->standardButton(const_cast<QAbstractButton*>(button)) == QDialogButtonBox::NoButton)
                add(button->text());
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            add(group->title());
        } else if (const auto* table = qobject_cast<const QTableWidget*>(w)) {
            for (int c = 0; c < table->columnCount(); ++c)
                if (const QTableWidgetItem* h = table->horizontalHeaderItem(c))
                    add(h->text());
        }
        add(w->toolTip());
    }
    return texts;
}

// The bundle of a language in use while the installation lives.
inline CScopedHook UseBundle(int language)
{
    auto bundle = CResourceBundle::Load(BundleFolder() + QLatin1Char('/') + BundleFileName(language));
    if (!bundle)
        ADD_FAILURE() << "no bundle of language " << language;
    return InstallHook(SetCurrentBundle, std::move(bundle));
}

// The texts of the first list (a dialog under the English bundle) that
// the second (the same dialog under another bundle) shows unchanged, or
// the whole second list when the two do not hold as many texts.
inline QStringList UntranslatedTexts(const QStringList& english, const QStringList& other)
{
    if (english.size() != other.size())
        return other;
    QStringList same;
    for (qsizetype i = 0; i < english.size(); ++i)
        if (english[i] == other[i])
            same << english[i];
    return same;
}

} // namespace testing_support
