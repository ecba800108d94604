.pragma library

// "4:07" or "1:04:07".
function duration(seconds) {
    const two = number => String(Math.floor(number)).padStart(2, "0")
    const minutes = seconds / 60 % 60
    return (seconds >= 3600 ? Math.floor(seconds / 3600) + ":" + two(minutes) : Math.floor(minutes)) + ":" + two(seconds % 60)
}

// The time for today, and else the date too.
function moment(date) {
    const today = date.toDateString() === new Date().toDateString()
    return Qt.formatDateTime(date, today ? "hh:mm" : "d MMM yyyy, hh:mm")
}

// An event's element that may be missing, single or repeated.
function list(value) {
    return [].concat(value ?? [])
}

// A window's own title, from the name of an application that can be shared: "title - {program}".
function windowTitle(name) {
    const program = name.lastIndexOf(" - {")
    return program > 0 && name.endsWith("}") ? name.slice(0, program) : name
}

// "1023 bytes", "4.88 KB", "10.00 MB": sizes as the client writes them.
function size(bytes) {
    if (bytes < 1024) return Math.round(bytes) + " bytes"
    if (bytes < 1024 * 1024) return (bytes / 1024).toFixed(2) + " KB"
    return (bytes / 1024 / 1024).toFixed(2) + " MB"
}
