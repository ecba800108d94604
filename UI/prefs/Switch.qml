import "../components"

// A setting with two values.
CheckBox {
    required property Preferences preferences
    required property string key
    property string on: "true"
    property string off: "false"

    checked: preferences.loaded && preferences.values[key] !== off
    onToggled: preferences.set(key, checked ? on : off)
}
