#pragma once
// Every node of the spa scene by name, in the order the scene adds them: the face layers, the
// tools with their probes and companions, then the buttons of the tool panel. The scene keeps
// one pointer per name; the stage tables refer to nodes by these names.
#include <cstddef>

enum class SpaNode : int {
    // Face, draw order 0
    Background,
    Character,
    ClosedEyes,
    HeadTowel,
    Hair1,
    Hair2,
    Hair3,
    Hair4,
    Pimple1,
    Pimple2,
    Pimple3,
    Pimple4,
    Pimple5,
    Pimple6,
    Dirt,
    Blackheads,
    PanelBar,
    Drop1,
    Drop2,
    Drop3,
    Drop4,
    Drop5,
    Drop6,
    Drop7,
    Drop8,
    Drop9,
    Drop10,
    SoapFoam,
    SoapProbe,
    Soap,
    // Tools, draw order 500 (the mask layers 0, the steam 501)
    Shower1Probe,
    Spray1,
    Shower1,
    Towel1,
    Strip,
    RemoverProbe,
    Remover,
    TweezersProbe,
    Tweezers,
    Mask1Layer,
    Mask1Probe,
    Mask1,
    Shower2Probe,
    Spray2,
    Shower2,
    Towel2,
    Mask2Layer,
    Mask2Probe,
    Mask2,
    Shower3Probe,
    Spray3,
    Shower3,
    Towel3,
    EyeCucumber1,
    EyeCucumber2,
    Cucumber1,
    Cucumber2,
    Steamer,
    Steam,
    Towel4,
    // Tool panel (children of the panel container)
    SoapButton1,
    SoapButton2,
    Shower1Button,
    Towel1Button,
    StripButton,
    RemoverButton,
    TweezersButton,
    Mask1Button1,
    Mask1Button2,
    Shower2Button,
    Towel2Button,
    Mask2Button1,
    Mask2Button2,
    Shower3Button,
    Towel3Button,
    Plate,
    PlateCucumber1,
    PlateCucumber2,
    SteamerButton,
    Towel4Button,
    None,  // no node; also the count of nodes
};

inline constexpr size_t kSpaNodeCount = static_cast<size_t>(SpaNode::None);
inline constexpr int kPimpleCount = 6;
inline constexpr int kDropCount = 10;
inline constexpr int kHairCount = 4;
// The steamer grows drops 1 to 6.
inline constexpr int kSteamDropCount = 6;

// The k-th node (0 based) of a numbered run such as Drop1 .. Drop10.
constexpr SpaNode nth(SpaNode first, int k) {
    return static_cast<SpaNode>(static_cast<int>(first) + k);
}
constexpr size_t index(SpaNode node) {
    return static_cast<size_t>(node);
}
