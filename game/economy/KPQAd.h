#pragma once

namespace game {

// The house advertisement of the cross-promotion server. So far it keeps the request to show the
// advertisement once it is ready; fetching it, downloading its picture and the dialog come with the
// advertising work.
class KPQAd {
public:
    // Shows the advertisement now if its picture is downloaded, otherwise once the download finishes.
    // Until an advertisement has been fetched this only remembers the request.
    static void showIfReady();
    static bool isShowWhenReady();
    static void reset();
};

} // namespace game
