#pragma once

// The hyperlink box unit (core library type 29, "超级链接框"): shows its caption,
// or its target address when the caption is empty, and opens the target on a
// left press: LinkAddress for a web link, "mailto:" + MailAddress for an e-mail
// link. An empty address opens nothing. The target goes to the desktop's URL
// opener as a URL; it never becomes part of a command line. Its one event,
// kLinkNotOpenedEvent, says that no program took a target it was asked to open.

#include "HyperLinkerData.h"

#include "runtime/DataTypeDescriptor.h"
#include "runtime/window/UnitType.h"

#include <QUrl>

namespace units {

class HyperLinkerWidget;

// Opens a URL; answers whether it was opened. The default asks the desktop.
struct LinkOpener {
    bool (*open)(void* context, const QUrl& url) = &OpenWithDesktop;
    void* context = nullptr;

    static bool OpenWithDesktop(void* context, const QUrl& url);
};

class HyperLinker : public rt::UnitObject {
public:
    // Operation 1: nothing for a block that cannot be read.
    static rt::UnitObject* Create(const rt::UnitCreateInfo& info);

    const HyperLinkerData& data() const { return data_; }
    HyperLinkerWidget* link() const;
    bool visited() const;

    // Replaces how targets are opened (tests use their own opener).
    void setOpener(const LinkOpener& opener) { opener_ = opener; }
    // Opens the target; the box is visited exactly when this succeeded.
    bool openLink();
    // The URL of the current target; empty for an empty address.
    QUrl targetUrl() const;

    // Operation 4: changes apply live, so this answers 0.
    int32_t setProperty(int32_t typeProperty, const rt::PropertyValue& value);
    // Operation 6.
    rt::PropertyValue property(int32_t typeProperty) const;

private:
    HyperLinker(const rt::UnitCreateInfo& info, HyperLinkerWidget* widget, HyperLinkerData data);
    void applyText();
    void applyColours();

    HyperLinkerData data_;
    LinkOpener opener_;
};

// The type's descriptor: 18 properties, operations 1, 4, 5 and 6.
extern const rt::DataTypeDescriptor kHyperLinkerDescriptor;

} // namespace units
