/*
 * Keeps a QTimer behind a pointer, out of the header; the timer starts when the object is
 * constructed and stops when it is destroyed.
 */
#include "RepeatingCall.h"

#include <QTimer>

namespace rt {

struct RepeatingCall::Timer {
    QTimer timer;
};

RepeatingCall::RepeatingCall(std::chrono::milliseconds period, std::function<void()> call)
    : timer_(std::make_unique<Timer>()) {
    QObject::connect(&timer_->timer, &QTimer::timeout, std::move(call));
    timer_->timer.start(period);
}

RepeatingCall::~RepeatingCall() = default;

} // namespace rt
