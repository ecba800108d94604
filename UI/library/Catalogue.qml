import "../history"

// One of the lists that whoever runs the service keeps.
History {
    required property string name

    listMethod: "getCatalogue"
    listArguments: ({name})
    listKey: "items"
}
