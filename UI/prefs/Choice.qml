import "../components"

// A setting with one of several values. `choices` are {text, value}.
ComboBox {
    required property Preferences preferences
    required property string key
    property var choices: []

    model: choices
    textRole: "text"
    currentIndex: choices.findIndex(choice => choice.value === preferences.values[key])
    displayText: currentIndex >= 0 ? currentText : preferences.values[key] ?? ""
    onActivated: index => preferences.set(key, choices[index].value)
}
