// The windows "IMT.", which differ from "IM." only in their size.
Chat {}
