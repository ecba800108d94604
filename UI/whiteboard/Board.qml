import QtQuick
import "../components"

// Shows a Drawing, and adds to it what is drawn with the mouse.
Rectangle {
    id: root

    required property Drawing drawing
    property string colour
    property int penWidth
    property var points: []     // Of the stroke under way.

    readonly property real zoom: width / drawing.size.width

    function paintStrokes(canvas, strokes) {
        const context = canvas.getContext("2d")
        context.reset()
        context.clearRect(0, 0, width, height)
        context.scale(zoom, zoom)
        context.lineCap = context.lineJoin = "round"
        for (const stroke of strokes) {
            context.strokeStyle = stroke.colour
            context.lineWidth = stroke.width
            context.beginPath()
            context.moveTo(stroke.points[0] - 0.5, stroke.points[1])    // So that a single point leaves a dot.
            for (let i = 0; i < stroke.points.length; i += 2) context.lineTo(stroke.points[i], stroke.points[i + 1])
            context.stroke()
        }
    }

    function extend(mouse) {
        const onBoard = (value, most) => Math.round(Math.max(0, Math.min(most, value)) / zoom)
        points.push(onBoard(mouse.x, width), onBoard(mouse.y, height))
        if (points.length >= 2 * drawing.maxPoints) finish(points.slice(-2))
        pen.requestPaint()
    }

    function finish(rest) {
        drawing.draw(colour, penWidth, points)
        points = rest
        pen.requestPaint()
    }

    color: "white"
    Accessible.role: Accessible.Canvas
    Accessible.name: qsTr("Board")
    Component.onCompleted: drawing.changed.connect(() => paper.requestPaint())

    Canvas {
        id: paper
        anchors.fill: parent
        onPaint: root.paintStrokes(paper, root.drawing.strokes)
    }
    Canvas {
        id: pen
        anchors.fill: parent
        onPaint: root.paintStrokes(pen, root.points.length ? [{colour: root.colour, width: root.penWidth, points: root.points}] : [])
    }
    Placeholder {
        visible: root.drawing.strokes.length === 0 && !area.pressed
        iconName: "gesture"
        text: qsTr("Draw here. %1 sees it, and can draw too.").arg(root.drawing.name)
    }
    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.CrossCursor
        onPressed: mouse => root.extend(mouse)
        onPositionChanged: mouse => root.extend(mouse)
        onReleased: root.finish([])
        onCanceled: root.finish([])
    }
}
