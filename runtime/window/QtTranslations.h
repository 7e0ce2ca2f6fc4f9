#pragma once

// Qt's own texts (file dialogs, message box buttons, the overwrite question) in the
// user's language: Qt's translations for the system locale, or Chinese when the
// environment names no locale, as the tool itself speaks Chinese. The same locale is
// the default one meanwhile, so dates, sizes and file types follow the texts.
// Installed while the object lives; construct it after the QApplication.

#include <QLocale>

#include <memory>

class QTranslator;

namespace rt {

class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // The locale whose translations are wanted: the system's, else Chinese (China).
    static QLocale WantedLocale();
    // True when Qt's catalogue for the locale was found and installed.
    bool loaded() const { return translator_ != nullptr; }

private:
    std::unique_ptr<QTranslator> translator_;
    QLocale previousDefault_;
};

} // namespace rt
