pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// The design tokens of the whole interface. Screens use nothing outside them unless their own
// design says so.
QtObject {
    id: theme

    component Colors: QtObject {
        readonly property color navy: "#06122A"
        readonly property color navy80: "#22324f"
        readonly property color gold: "#F0C040"
        readonly property color goldSoft: "#FFF4D6"
        readonly property color emerald: "#207050"
        readonly property color emeraldDark: "#185c3f"
        readonly property color emeraldSoft: "#E7F2EC"
        readonly property color bg: "#EEF1F6"
        readonly property color surface: "#FFFFFF"
        readonly property color surfaceAlt: "#F7F9FC"
        readonly property color border: "#E6EAF2"
        readonly property color borderStrong: "#D5DBE8"
        readonly property color text: "#0A1730"
        readonly property color textSoft: "#56627A"
        readonly property color textMute: "#6B7794"
        readonly property color danger: "#C8102E"
        readonly property color dangerSoft: "#FCEBED"
        readonly property color warn: "#9A6200"
        readonly property color white: "#FFFFFF"
        readonly property color black: "#000000"

        // The window before a layout shows: a glow at the top fading into the frame.
        readonly property color windowGlow: "#f3f6fb"
        readonly property color windowEdge: "#e8ecf3"
        // Quiet, framed notes (the income disclaimer, the consents' fieldset).
        readonly property color noteBg: "#fafbfd"
        readonly property color noteBorder: "#e3e6ee"
        readonly property color noteText: "#333344"
        readonly property color noteFine: "#777788"
        // The privacy note of the voice onboarding.
        readonly property color privacyBg: "#f2faf6"
        readonly property color privacyBorder: "#cfe6da"
        readonly property color privacyText: "#223344"
        // The level meter's bands; a good level shows in emerald.
        readonly property color levelQuiet: "#c9a13b"
        readonly property color levelLoud: "#b00020"
        readonly property color scrollThumb: "#c7cedb"
        readonly property color scrollThumbHover: "#aab4c6"
        readonly property color shimmer: "#e3e8f0"
        // The poster placeholders' second and third gradients (the first is navy to navy80).
        readonly property color posterGreenDeep: "#0c3b28"
        readonly property color posterAmberDeep: "#3d2800"
        readonly property color posterAmber: "#b8881e"
    }
    readonly property Colors color: Colors {}

    // The colour c with its alpha replaced by a.
    function alpha(c: color, a: real): color {
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    // An SVG path of the w × h box with corners of radius r, for shapes that must stay rounded
    // whatever they are filled with.
    function roundedRectPath(w: real, h: real, r: real): string {
        return `M${r} 0 H${w - r} A${r} ${r} 0 0 1 ${w} ${r} V${h - r} A${r} ${r} 0 0 1 ${w - r} ${h} `
             + `H${r} A${r} ${r} 0 0 1 0 ${h - r} V${r} A${r} ${r} 0 0 1 ${r} 0 Z`
    }

    function space(n: real): real {
        return 4 * n
    }

    component Radii: QtObject {
        readonly property real sm: 8
        readonly property real md: 12
        readonly property real lg: 16
        readonly property real xl: 20
        readonly property real pill: 999
    }
    readonly property Radii radius: Radii {}

    // Drop shadows: vertical offset, blur extent and navy opacity of each layer.
    component Shadows: QtObject {
        readonly property var sm: [{ "y": 1, "blur": 2, "opacity": 0.06 }]
        readonly property var md: [{ "y": 2, "blur": 10, "opacity": 0.08 }]
        readonly property var lg: [{ "y": 10, "blur": 30, "opacity": 0.12 }]
        readonly property var card: [{ "y": 1, "blur": 3, "opacity": 0.07 }, { "y": 8, "blur": 24, "opacity": 0.08 }]
        readonly property var cardHover: [{ "y": 2, "blur": 6, "opacity": 0.09 }, { "y": 16, "blur": 40, "opacity": 0.12 }]
    }
    readonly property Shadows shadow: Shadows {}

    component Fonts: QtObject {
        // The system's interface font comes first; Qt already falls back through the platform's
        // UI and sans-serif fonts.
        readonly property string family: Application.font.family
        readonly property string mono: Qt.platform.os === "osx" ? "Menlo" : "monospace"
    }
    readonly property Fonts font: Fonts {}

    component TypeScale: QtObject {
        readonly property var h1: ({ "size": 26, "weight": 800, "spacing": -0.5, "lineHeight": 1.15 })
        readonly property var h2: ({ "size": 20, "weight": 700, "spacing": -0.3, "lineHeight": 1.2 })
        readonly property var h3: ({ "size": 18, "weight": 700, "spacing": -0.2, "lineHeight": 1.3 })
        readonly property var body: ({ "size": 15, "weight": 400, "spacing": 0, "lineHeight": 1.5 })
        readonly property var small: ({ "size": 13, "weight": 400, "spacing": 0, "lineHeight": 1.45 })
        readonly property var caption: ({ "size": 12, "weight": 600, "spacing": 0, "lineHeight": 1.4 })
        readonly property var smallStrong: ({ "size": 13, "weight": 600, "spacing": 0, "lineHeight": 1.45 })
        // Notes and consents: small type with body leading.
        readonly property var note: ({ "size": 13, "weight": 400, "spacing": 0, "lineHeight": 1.5 })
        readonly property var noteStrong: ({ "size": 13, "weight": 600, "spacing": 0, "lineHeight": 1.5 })
        readonly property var noteBold: ({ "size": 13, "weight": 700, "spacing": 0, "lineHeight": 1.5 })
        readonly property var fine: ({ "size": 12, "weight": 400, "spacing": 0, "lineHeight": 1.5 })
        // The text read aloud during a take.
        readonly property var reading: ({ "size": 15, "weight": 400, "spacing": 0, "lineHeight": 1.6 })
        // The recording's seconds counter and its unit.
        readonly property var counter: ({ "size": 40, "weight": 800, "spacing": -1, "lineHeight": 1.15 })
        readonly property var counterUnit: ({ "size": 20, "weight": 400, "spacing": 0, "lineHeight": 1.15 })
    }
    readonly property TypeScale type: TypeScale {}

    component Transitions: QtObject {
        readonly property int duration: 180
    }
    readonly property Transitions transition: Transitions {}

    // The two recurring curves, for easing.bezierCurve.
    readonly property var standardCurve: [0.4, 0, 0.2, 1, 1, 1]
    readonly property var easeCurve: [0.25, 0.1, 0.25, 1, 1, 1]
    // Slow at both ends: the voice wave's bars.
    readonly property var easeInOutCurve: [0.42, 0, 0.58, 1, 1, 1]

    // No animation anywhere while the operating system asks for reduced motion.
    readonly property bool reducedMotion: Motion.reduced

    // Hover brightening of vt-press: every channel times 1.06, held at its maximum.
    function brighten(c: color): color {
        return Qt.rgba(Math.min(1, c.r * 1.06), Math.min(1, c.g * 1.06), Math.min(1, c.b * 1.06), c.a)
    }

    // The poster placeholders' gradients, top-left colour first.
    readonly property var posterGradients: [[theme.color.navy, theme.color.navy80],
                                            [theme.color.posterGreenDeep, theme.color.emerald],
                                            [theme.color.posterAmberDeep, theme.color.posterAmber]]

    // Which of the three poster gradients a seed gets: h = h × 31 + code, unsigned 32-bit, over the
    // seed's UTF-16 units (a code point above U+FFFF counts by its high surrogate), then h mod 3.
    function posterGradientIndex(seed: string): int {
        let h = 0
        for (let i = 0; i < seed.length; ++i) {
            const code = seed.charCodeAt(i)
            if (code >= 0xDC00 && code <= 0xDFFF && i > 0) {
                const previous = seed.charCodeAt(i - 1)
                if (previous >= 0xD800 && previous <= 0xDBFF)
                    continue // the low half of a pair was counted with its high half
            }
            h = (Math.imul(h, 31) + code) >>> 0
        }
        return h % 3
    }
}
