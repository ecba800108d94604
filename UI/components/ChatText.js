.pragma library

// A chat line travels as HTML, but is only ever shown as plain text.

const tonePrefix = "*** dumdeedum *** - "
const tones = ["Clear Throat", "Creaking Door", "Cuckoo Clock", "Drum Roll", "Explosion", "Fast Talking", "Gong Sound",
               "Laughing Man", "Lion Growling", "Monkey Sound", "Music", "Have a nice day", "Ohhhhhhh!", "Pouring Soda",
               "Screaming", "Shut Up", "Sirens", "Thunder", "Wolf Howling", "Yeeeeaaaaahhhh"]
const entities = new Map([["amp", "&"], ["lt", "<"], ["gt", ">"], ["quot", "\""], ["apos", "'"], ["nbsp", " "]])

// Runs of spaces are spelled out, because a command's white space is collapsed.
function markup(text) {
    const escaped = text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    return "<font>" + escaped.replace(/\r?\n/g, "<br>").replace(/\t/g, "&#9;").replace(/  /g, " &#32;") + "</font>"
}

// Drops the formatting. Any other tag stays, to be read as text.
function plain(html) {
    return html.replace(/<br\s*\/?>/gi, "\n").replace(/<\/?(font|b|i|u|p|span)(\s[^<>]*)?>/gi, "")
               .replace(/&(#\d{1,6}|[a-z]+);/g, (entity, name) =>
                   name[0] === "#" ? String.fromCodePoint(Number(name.slice(1))) : entities.get(name) ?? entity)
}

// The name of the sound that a plain line stands for, or "".
function toneOf(text) {
    const name = text.slice(tonePrefix.length).trim()
    return text.startsWith(tonePrefix) && tones.includes(name) ? name : ""
}
