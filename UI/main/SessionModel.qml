import QtQuick

// A model that lives from sign-in to sign-out.
QtObject {
    id: root

    required property Session session

    signal started
    signal ended

    // A part of the service that changes without a notice is looked at again this often.
    readonly property int refreshInterval: 60000

    Component.onCompleted: {
        session.started.connect(root.started)
        session.ended.connect(root.ended)
    }
}
