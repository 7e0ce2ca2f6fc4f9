// The tool's two requests per number through web page access against the stand-in
// tracking service.

#include "app/query/UrlDecode.h"
#include "app/query/WebPageAccess.h"
#include "runtime/Gbk.h"
#include "support/TrackingSim.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

// Starts service_ alongside the program fixture and builds both request URLs from the address
// service_ reports.
class WebPageService : public app_testing::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // If the service did not come up, SetUp stops with its error, so no test sends requests to
        // an address nobody listens on.
        ASSERT_TRUE(service_.running()) << service_.error();
    }

    // The number is appended unescaped, so the tests use only letters and digits.
    std::string Recognition(const std::string& number) const {
        return "http://" + service_.address() + "/autonumber/autoComNum?text=" + number;
    }
    // Needs the company code that recognition answered; the remaining query parameters are sent
    // with fixed values.
    std::string Trace(const std::string& code, const std::string& number) const {
        return "http://" + service_.address() + "/query?type=" + code + "&postid=" + number +
               "&id=1&valicode=&temp=0.7630582647398114";
    }

    testing_support::TrackingSim service_;
};

TEST_F(WebPageService, RecognitionThenTrace) {
    // "123" has the byte sum 150: company sim0, minute 30.
    rt::Text cookies;
    // A POST with no body. Passing &cookies collects the cookie the service sets, checked below as
    // "sim=1".
    rt::ByteSet recognition = AccessWebPage(Recognition("123"), kMethodPost, {}, nullptr, &cookies).body;
    EXPECT_EQ(recognition.view(), R"({"number":"123","candidates":[{"comCode":"sim0","id":"","rank":1}]})");
    EXPECT_EQ(cookies.str(), "sim=1");

    rt::ByteSet trace = AccessWebPage(Trace("sim0", "123")).body;
    // The trace body is URL-decoded before the substring checks. The decoded bytes are GBK, hence
    // rt::Gbk on the expected sign-off text.
    rt::Text decoded = UrlDecode(rt::Text::Copy(trace.view()), true);
    EXPECT_NE(decoded.view().find(R"("message":"ok")"), std::string::npos) << decoded.view();
    EXPECT_NE(decoded.view().find(R"("ftime":"2026-12-01 08:30:00")"), std::string::npos) << decoded.view();
    EXPECT_NE(decoded.view().find(rt::Gbk("【sim0】快件已签收，签收人：本人 123")), std::string::npos);
}

TEST_F(WebPageService, BigTraceReplyArrivesWhole) {
    rt::ByteSet trace = AccessWebPage(Trace("sim1", "B42")).body;
    // The body must reach at least 200 KiB. Its opening bytes, final '}' and lack of NUL bytes
    // show that nothing was cut off or zero-filled.
    ASSERT_GE(trace.size(), 200 * 1024);
    std::string_view body = trace.view();
    EXPECT_EQ(body.substr(0, 12), R"({"message":")");
    EXPECT_EQ(body.back(), '}');
    EXPECT_EQ(body.find('\0'), std::string_view::npos);
    EXPECT_NE(body.find(R"("number":"B42")"), std::string_view::npos);
}

TEST_F(WebPageService, DroppedConnectionGivesAnEmptyBody) {
    // "C7" makes the service drop the connection; AccessWebPage then gives an empty body. The next
    // request shows a drop does not spoil later ones.
    EXPECT_TRUE(AccessWebPage(Recognition("C7"), kMethodPost).body.empty());
    // The next number is served as usual.
    EXPECT_FALSE(AccessWebPage(Recognition("8"), kMethodPost).body.empty());
}

} // namespace
} // namespace app
