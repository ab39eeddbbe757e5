#!/usr/bin/env python3
"""The HTML ranking in a real browser: headless Chromium, driven through
chromedriver and Selenium, opens a page that piyomaru wrote from names that
try to become markup, and checks the page after its script ran: the rows,
cells and data values against the CSV of the same table, that no name made
an element, and that a click on a heading reorders the rows. A screenshot
and the DOM are kept in the output folder for a person to look at.

    ranking_page_test.py PIYOMARU OUTPUT-FOLDER

Exits 77 (skipped) when Chromium, chromedriver or python3-selenium is
missing: apt-get install chromium chromium-driver python3-selenium
"""

import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
INSTALL = "apt-get install chromium chromium-driver python3-selenium"


def skip(reason):
    print("SKIPPED: %s (%s)" % (reason, INSTALL))
    sys.exit(SKIPPED)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    skip("python3-selenium is not installed for " + sys.executable)

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
CHROMEDRIVER = shutil.which("chromedriver") or (os.path.exists("/usr/bin/chromedriver") and "/usr/bin/chromedriver")
if not CHROMIUM or not CHROMEDRIVER:
    skip("chromium or chromedriver is not installed")

# Unranked lines (owner, pilot and knight in 16 columns), names that would be
# markup if any were written unescaped. No name can be longer than its column,
# so a script is split over two cells, as an attacker would have to split it.
ROWS = [
    ("<svg onload=1>", "<script>alert(1)", "</script>", 25, 15, 12, 34500),
    ("\"'&amp;<>", "<img src=x>", "&lt;b&gt;", 40, 22, 10, 28800),
    ("やまだ", "KEN", "GALAHAD", 30, 10, 7, 15000),
    ("<b>bold</b>", "ジロー", "鉄人", 12, 8, 5, 9100),
]


def unranked_line(owner, pilot, knight, bouts, wins, grade, credits):
    def cell(text):
        raw = text.encode("cp932")
        assert len(raw) <= 16, text
        return raw + b" " * (16 - len(raw))

    figures = ("|%3d-%3d-%3d|%7d|\r\n" % (bouts, wins, grade, credits)).encode("ascii")
    return cell(owner) + b"|" + cell(pilot) + b"|" + cell(knight) + figures


def run(piyomaru, folder, *arguments):
    done = subprocess.run([piyomaru, *arguments], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env={"LC_ALL": "C.UTF-8", "PATH": os.environ.get("PATH", "")})
    if done.returncode != 0:
        sys.exit("piyomaru %s failed with %d: %r" % (" ".join(arguments), done.returncode, done.stderr))
    return done.stdout


def check(condition, what):
    if not condition:
        print("FAILED: " + what)
        sys.exit(1)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    piyomaru, output = os.path.abspath(sys.argv[1]), sys.argv[2]
    os.makedirs(output, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "results.txt"), "wb") as f:
            f.write(b"".join(unranked_line(*row) for row in ROWS))
        page_path = os.path.join(output, "ranking_page.html")
        with open(page_path, "wb") as f:
            f.write(run(piyomaru, folder, "-SC", "--format=html", "--title=QZ71 <i>春</i>", "results.txt"))
        expected = list(csv.reader(io.StringIO(run(piyomaru, folder, "-SC", "--format=csv", "results.txt").decode())))

        options = Options()
        options.binary_location = CHROMIUM
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                         "--window-size=1400,700", "--user-data-dir=" + os.path.join(folder, "profile")):
            options.add_argument(argument)
        browser = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        try:
            browser.get("file://" + os.path.abspath(page_path))
            check_page(browser, expected)
            with open(os.path.join(output, "ranking_page.dom.html"), "w", encoding="utf-8") as f:
                f.write(browser.execute_script("return document.documentElement.outerHTML"))
            browser.save_screenshot(os.path.join(output, "ranking_page.png"))
            check_sorting(browser)
        finally:
            browser.quit()
    print("ranking page checked in Chromium; screenshot: " + os.path.join(output, "ranking_page.png"))


def rows_of(browser):
    return browser.find_elements(By.CSS_SELECTOR, "tbody tr")


def check_page(browser, expected):
    header, rows = expected[0], expected[1:]
    check(browser.title == "QZ71 <i>春</i>", "the title is the --title text as text: %r" % browser.title)
    check(len(browser.find_elements(By.TAG_NAME, "table")) == 1, "one table")
    heads = browser.find_elements(By.CSS_SELECTOR, "thead tr th")
    check(len(heads) == 13, "13 headings, not %d" % len(heads))
    check(len(header) == 13, "13 CSV columns")
    check(len(rows_of(browser)) == len(rows), "one row per entry")
    figures = [i for i, h in enumerate(heads) if "figure" in h.get_attribute("class").split()]
    check(figures == [0, 4, 5, 6, 7, 8, 9, 10, 11, 12], "the figure columns: %r" % figures)
    for tr, want in zip(rows_of(browser), rows):
        cells = tr.find_elements(By.TAG_NAME, "td")
        check(len(cells) == 13, "13 cells in a row")
        for i, (cell, value) in enumerate(zip(cells, want)):
            if i in figures:
                check(cell.get_attribute("data-value") == value,
                      "%s: data-value %r, CSV %r" % (header[i], cell.get_attribute("data-value"), value))
            else:
                check(cell.get_attribute("textContent") == value,
                      "%s: shown %r, CSV %r" % (header[i], cell.get_attribute("textContent"), value))
    # No name made an element: the only script is the page's own, and no
    # cell holds anything but text.
    count = browser.execute_script
    check(count("return document.scripts.length") == 1, "one script, the page's own")
    check(count("return document.querySelectorAll('svg, img, b, i').length") == 0, "no injected element")
    check(count("return document.querySelectorAll('td *, th *, h1 *, title *').length") == 0, "cells hold text only")
    check(count("return document.querySelectorAll('[onload], [onerror], [src]').length") == 0, "no handler attribute")
    check(browser.find_element(By.TAG_NAME, "h1").text == "QZ71 <i>春</i>", "the heading says what it is")
    places = [tr.get_attribute("class") for tr in rows_of(browser)]
    check(places == ["place-1", "place-2", "place-3", ""], "the first three places are marked: %r" % places)


def column(browser, index, attribute="data-value"):
    return [tr.find_elements(By.TAG_NAME, "td")[index].get_attribute(attribute) for tr in rows_of(browser)]


def check_sorting(browser):
    heads = browser.find_elements(By.CSS_SELECTOR, "thead tr th")
    before = column(browser, 1, "textContent")
    heads[4].click()  # bouts
    bouts = [int(v) for v in column(browser, 4)]
    check(bouts == sorted(bouts), "a click sorts by bouts, lowest first: %r" % bouts)
    check(column(browser, 1, "textContent") != before, "the rows moved")
    heads[4].click()
    bouts = [int(v) for v in column(browser, 4)]
    check(bouts == sorted(bouts, reverse=True), "a second click reverses: %r" % bouts)
    check(heads[4].get_attribute("aria-sort") == "descending", "the heading tells the order")
    heads[0].click()  # back to the ranks
    check(column(browser, 0) == ["1", "2", "3", "4"], "sorted by rank again")
    check(len(rows_of(browser)) == 4 and all(len(tr.find_elements(By.TAG_NAME, "td")) == 13 for tr in rows_of(browser)),
          "sorting keeps every row and cell")


if __name__ == "__main__":
    main()
