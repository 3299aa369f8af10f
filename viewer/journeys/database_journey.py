#!/usr/bin/env python3
"""A user keeps a picture in the image database on a fresh settings folder: the
connect dialog offers an installed embedded driver with nothing set up, OK opens the
database's list (its tables made on first use), Insert asks for the record's values,
the record shows in the list and is found by its title (and a title nobody gave finds
nothing), and a double click on it opens the picture again. The database file is read
back with SQLite itself.

    database_journey.py <kestrix> <work dir>
"""

import os
import sqlite3

import journey as j

SIZE = (240, 160)
FILL = "rgb(70,150,200)"
TITLE = "Mitosis slide 7"
COMMENT = "stained 2 h"


def database_list(k):
    """The list of the database's tab, as a table."""
    return j.Table(j.wait_for("the database list", lambda: next(
        (t for t in k.window.find_all("table", depth=10) if "Title" in j.Table(t).headers()), None)))


def tab(k, title):
    return j.wait_for(f"the tab \"{title}\"", lambda: next(
        (t for t in k.window.find_all("page tab", depth=8) if t.name.rstrip("*") == title), None))


def set_value(dialog, caption, text):
    """Types a value into the row of `caption` of the insert dialog's value tree."""
    label = j.wait_for(f"the row \"{caption}\"", lambda: dialog.find("tree item", caption))
    x, y, w, h = label.extents()
    j.double_click(x + w + 40, y + h // 2)
    j.key("ctrl+a")
    j.type_text(text)
    j.key("Return")


def find(k, text):
    """Types `text` into the list's Find box and presses Enter; the Find column is
    chosen as Title first."""
    column = j.wait_for("the Find column box", lambda: next(
        (c for c in k.window.find_all("combo box", depth=12) if c.name in ("ID", "Title", "Time", "Comment")), None))
    if column.name != "Title":
        j.click(*column.centre())
        j.click(*j.wait_for("the Title entry", lambda: next(
            (i for i in column.find_all("list item", shown=True, depth=3) if i.name == "Title"), None)).centre())
        j.wait_for("the Find column showing Title", lambda: column.name == "Title")
    x, y, w, h = column.extents()
    j.click(x + w + 60, y + h // 2)  # the Find text box beside it
    j.key("ctrl+a")
    j.type_text(text)
    j.key("Return")


def run(program, work):
    picture = j.make_picture(os.path.join(work, "slide.png"), SIZE, FILL, [(20, 20, 60, 50)])
    with j.Kestrix(program, work, [picture]) as k:
        k.choose_menu("View", "Database", "Connect...")
        dialog = k.dialog("Connect to database")
        driver = j.wait_for("the driver box", lambda: dialog.find("combo box"))
        j.check(driver.name == "SQLite3", f"the connect dialog picks {driver.name!r}, not the installed SQLite3")
        j.click(*dialog.find("push button", "OK").centre())
        j.wait_for("the connect dialog closed", lambda: k.app.find(name="Connect to database", depth=1) is None)
        k.check_running()
        j.check(k.app.find(role="alert", depth=1) is None, "a message box after connecting to the new database")
        listing = database_list(k)
        headers = listing.headers()
        j.check(headers[:3] == ["ID", "Time", "Image"] and "Comment" in headers, f"list columns {headers}")
        j.check(listing.rows() == [], "a new database lists records")
        j.check(tab(k, "Image Database") is not None, "the database tab's title")

        j.click(*tab(k, "slide.png").centre())
        j.Picture(k, FILL, SIZE, "picture")
        k.choose_menu("View", "Database", "Insert...")
        insert = k.dialog("Insert into database")
        set_value(insert, "Title", TITLE)
        set_value(insert, "Comment", COMMENT)
        k.screenshot("values")
        j.click(*insert.find("push button", "OK").centre())
        j.wait_for("the insert dialog closed", lambda: k.app.find(name="Insert into database", depth=1) is None)

        j.click(*tab(k, "Image Database").centre())
        rows = j.wait_for("the record in the list", lambda: (lambda r: r if len(r) == 1 else None)(listing.rows()))
        j.check(rows[0]["Title"] == TITLE and rows[0]["Comment"] == COMMENT, f"the listed record {rows[0]}")

        files = [os.path.join(d, f) for d, _, names in os.walk(os.path.join(work, "home"))
                 for f in names if f.endswith(".sqlite3")]
        j.check(len(files) == 1, f"database files {files}")
        with sqlite3.connect(f"file:{files[0]}?mode=ro", uri=True) as db:
            stored = db.execute('SELECT "Title", "Comment", CIMAGE FROM TBMAINZY').fetchall()
            images = db.execute("SELECT COUNT(*), MAX(LENGTH(CVAL)) FROM TBIMGTX").fetchone()
        j.check(stored[:1] == [(TITLE, COMMENT, stored[0][2])] and len(stored) == 1 and stored[0][2],
                f"stored records {stored}")
        j.check(images[0] == 1 and images[1] > 1000, f"stored pictures (count, bytes) {images}")

        find(k, "nobody's slide")
        j.wait_for("no record found for another title", lambda: listing.rows() == [])
        find(k, TITLE)
        rows = j.wait_for("the record found by its title", lambda: (lambda r: r if len(r) == 1 else None)(listing.rows()))
        k.screenshot("found")

        # The record's row opens its picture in a tab of its own.
        before = len([t for t in k.window.find_all("page tab", depth=8)])
        # (the ID cell: a value cell would open for editing)
        cell = listing.node.obj.GetAccessibleAt(0, headers.index("ID"), dbus_interface="org.a11y.atspi.Table")
        j.double_click(*j.Node(listing.node.bus, cell).centre())
        j.wait_for("a tab for the opened picture",
                   lambda: len([t for t in k.window.find_all("page tab", depth=8)]) == before + 1)
        j.Picture(k, FILL, SIZE, "reopened")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
