#!/usr/bin/python3
# Writes expected.txt: for each document of this folder, the text a browser shows of it, as
# the HTML standard's parser reads it (html5lib), in the book's code page (a character that
# code page 1252 lacks as "&#N;", in the file names too). Run once; the output is checked in.
#
# A line: file | title ("NO TITLE" without one) | the headings h1-h6, "/" between them | the
# words of the body, every tag a break between words, scripts and styles left out.
import os
import html5lib

NS = '{http://www.w3.org/1999/xhtml}'
SKIP = {'script', 'style', 'template', 'title'}


def book(text):
    out = []
    for c in text:
        try:
            c.encode('cp1252')
            out.append(c)
        except UnicodeEncodeError:
            out.append('&#%d;' % ord(c))
    return ''.join(out)


def texts(element, out):
    name = element.tag.replace(NS, '') if isinstance(element.tag, str) else ''
    if name in SKIP or not isinstance(element.tag, str):
        out.append(' ')
        if element.tail:
            out.append(element.tail)
        return
    out.append(' ')
    if element.text:
        out.append(element.text)
    for child in element:
        texts(child, out)
    out.append(' ')
    if element.tail:
        out.append(element.tail)


def words(element):
    out = []
    texts(element, out)
    return ' '.join(''.join(out).split())


lines = []
files = sorted(os.path.relpath(os.path.join(d, f), '.') for d, _, fs in os.walk('.')
               for f in fs if f.endswith('.html'))
for name in files:
    with open(name, 'rb') as f:
        document = html5lib.parse(f.read())
    title = document.find('.//' + NS + 'title')
    title_text = ' '.join(''.join(title.itertext()).split()) if title is not None else 'NO TITLE'
    body = document.find(NS + 'body')
    headings = [words(e) for e in body.iter()
                if isinstance(e.tag, str) and e.tag.replace(NS, '') in
                ('h1', 'h2', 'h3', 'h4', 'h5', 'h6')]
    body_words = words(body).replace(' ' * 2, ' ')
    lines.append('|'.join([book(name), book(title_text), book('/'.join(headings)),
                           book(body_words)]))
with open('expected.txt', 'w', encoding='cp1252', newline='\n') as f:
    f.write('\n'.join(lines) + '\n')
