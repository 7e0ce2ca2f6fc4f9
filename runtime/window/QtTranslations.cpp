#include "runtime/window/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace rt {
namespace {

// The locale variable that decides messages, as the C library reads them.
std::string_view MessagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return {};
}

} // namespace

QLocale QtTranslations::WantedLocale() {
    std::string_view name = MessagesLocale();
    if (name.empty() || name == "C" || name == "POSIX" || name.starts_with("C."))
        return QLocale(QLocale::Chinese, QLocale::China);
    return QLocale::system();
}

QtTranslations::QtTranslations() {
    const QLocale locale = WantedLocale();
    QLocale::setDefault(locale);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qtbase holds the texts of the widgets the tool uses: dialogs, buttons, message boxes.
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator.get()))
        translator_ = std::move(translator);
}

QtTranslations::~QtTranslations() {
    QLocale::setDefault(previousDefault_);
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
}

} // namespace rt
