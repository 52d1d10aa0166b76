#!/usr/bin/env python3
"""Fails on every Text, Label, TextEdit or TextArea declared in QML without its own textFormat.

Their default, AutoText, turns on styled text whenever a text looks like markup, and styled text
loads the images it names and takes whatever sizes it is given: a platform's title or an error
quoting an answer's body would be read as markup. So each such object says what it shows; shared
widgets built on them (VtText, ...) carry their own plain default.

Usage: lint-text-format.py [PATH...]   (files or folders; ui/ of the checkout by default)
Prints file:line and the object for each one missing, and exits 1 if there is any.
"""
import os
import sys

CHECKED = {"Text", "Label", "TextEdit", "TextArea"}
# After these a "/" starts a regular expression, elsewhere it divides.
REGEX_AFTER = set("(,=:[!&|?{};+-*%<>~^") | {
    "return", "typeof", "case", "do", "else", "in", "of", "new", "delete", "void", "throw",
    "instanceof", "yield", "await"}


class ParseError(Exception):
    pass


class Lexer:
    """Splits QML into names (dotted ones whole), punctuation and opaque literals; drops comments."""

    def __init__(self, source):
        self.src = source
        self.pos = 0
        self.prev = None  # the last token, for telling a regular expression from a division

    def line(self, pos):
        return self.src.count("\n", 0, pos) + 1

    def skip_string(self, quote):
        src, i = self.src, self.pos + 1
        while i < len(src):
            c = src[i]
            if c == "\\":
                i += 2
                continue
            if c == quote:
                self.pos = i + 1
                return
            if quote == "`" and src.startswith("${", i):
                self.pos = i + 2
                self.skip_expression()
                i = self.pos
                continue
            if c == "\n" and quote != "`":
                break
            i += 1
        raise ParseError(f"{self.line(self.pos)}: unterminated string")

    def skip_expression(self):
        """Up to and past the "}" closing a template literal's "${"."""
        depth = 0
        while True:
            token = self.next()
            if token is None:
                raise ParseError("unterminated template literal")
            if token[0] == "{":
                depth += 1
            elif token[0] == "}":
                if depth == 0:
                    return
                depth -= 1

    def try_regex(self):
        src, i, in_class = self.src, self.pos + 1, False
        while i < len(src) and src[i] != "\n":
            c = src[i]
            if c == "\\":
                i += 2
                continue
            if c == "[":
                in_class = True
            elif c == "]":
                in_class = False
            elif c == "/" and not in_class:
                i += 1
                while i < len(src) and (src[i].isalnum() or src[i] == "_"):
                    i += 1
                self.pos = i
                return True
            i += 1
        return False

    def next(self):
        """The next token as (text, offset), or None at the end."""
        src = self.src
        while self.pos < len(src):
            c, start = src[self.pos], self.pos
            if c.isspace():
                self.pos += 1
            elif src.startswith("//", start):
                end = src.find("\n", start)
                self.pos = len(src) if end < 0 else end
            elif src.startswith("/*", start):
                end = src.find("*/", start + 2)
                if end < 0:
                    raise ParseError(f"{self.line(start)}: unterminated comment")
                self.pos = end + 2
            elif c in "\"'`":
                self.skip_string(c)
                return self.emit('""', start)
            elif c == "/" and (self.prev is None or self.prev in REGEX_AFTER) and self.try_regex():
                return self.emit("/regex/", start)
            elif c.isalpha() or c in "_$":
                i = start
                while i < len(src) and (src[i].isalnum() or src[i] in "_$."):
                    i += 1
                self.pos = i
                return self.emit(src[start:i], start)
            elif c.isdigit():
                i = start
                while i < len(src) and (src[i].isalnum() or src[i] == "."):
                    i += 1
                self.pos = i
                return self.emit(src[start:i], start)
            else:
                self.pos += 1
                return self.emit(c, start)
        return None

    def emit(self, text, start):
        self.prev = text
        return text, start


def check_file(path):
    """The problems of one file, each as "path:line: what"."""
    with open(path, encoding="utf-8") as f:
        lexer = Lexer(f.read())
    problems = []
    # One entry per open "{": the checked object it opens ([name, line, has textFormat]) or None.
    blocks = []
    tokens = []
    try:
        while (token := lexer.next()) is not None:
            tokens.append(token)
    except ParseError as error:
        return [f"{path}:{error}"]

    in_signature = False  # between "function" and its body, where "): Text {" is a return type
    for index, (text, offset) in enumerate(tokens):
        following = tokens[index + 1][0] if index + 1 < len(tokens) else None
        if text == "function":
            in_signature = True
        elif text == "{":
            previous = tokens[index - 1][0] if index > 0 else ""
            name = previous.rsplit(".", 1)[-1]
            if not in_signature and name in CHECKED:
                blocks.append([previous, lexer.line(tokens[index - 1][1]), False])
            else:
                blocks.append(None)
            in_signature = False
        elif text == "}":
            if not blocks:
                return [f"{path}:{lexer.line(offset)}: unbalanced \"}}\""]
            block = blocks.pop()
            if block and not block[2]:
                problems.append(f"{path}:{block[1]}: {block[0]} declares no textFormat "
                                "(PlainText for anything that may come from outside)")
        elif text == "textFormat" and following == ":" and blocks and blocks[-1]:
            blocks[-1][2] = True
    if blocks:
        problems.append(f"{path}: unbalanced \"{{\"")
    return problems


def qml_files(path):
    if os.path.isfile(path):
        yield path
        return
    for folder, dirs, files in os.walk(path):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(".qml"):
                yield os.path.join(folder, name)


def main(paths):
    if not paths:
        paths = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui")]
        paths = [os.path.relpath(os.path.normpath(paths[0]))]
    problems = []
    for path in paths:
        if not os.path.exists(path):
            problems.append(f"{path}: no such file or folder")
            continue
        for file in qml_files(path):
            problems.extend(check_file(file))
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
