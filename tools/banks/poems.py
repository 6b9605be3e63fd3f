"""Reading the poetry sources and turning them into quiz lines.

Every question is made only where two independent transcriptions agree on
its text, so a typo in either source or a wrong conversion drops the line
instead of shipping it. Nothing is ever shortened to fit the character set:
the traditional-to-simplified conversion must keep every text's length (the
build stops otherwise), and a clause holding a character outside GB2312 is
unusable, so every question that would contain it is left out.

Main bank:  Tang poems: Debian's fortunes-zh tang300 (already simplified)
            against the chinese-poetry package's 唐诗三百首 (traditional,
            converted with opencc t2s).
Custom bank: Song ci: the chinese-poetry package's 宋词三百首 against the ci of
            fortunes-zh's "chinese" file; the package's complete Song ci corpus
            decides whether a fragment has one continuation and whether a ci's
            attribution is disputed.
"""
import json
import os
import re
import subprocess
from collections import Counter

HERE = os.path.dirname(os.path.abspath(__file__))
FORTUNES = os.environ.get("FORTUNES_DIR", "/usr/share/games/fortunes")
POETRY = os.path.join(HERE, "node_modules", "chinese-poetry", "dist")

# clause-ending punctuation of the sources, full width and ASCII
_SPLIT = re.compile(r"[，。？！；：,.?!;:]")
_CJK = re.compile(r"^[\u4e00-\u9fff、]+$")

# Characters whose traditional form maps to more than one simplified form
# (or which simplified text uses in a different sense); a clause holding one
# of them is left out rather than trusting the conversion.
RISKY = set("乾著徵覆藉瞭夥麼麽鍾鐘捨餘甦蘇穀係繫嚮曏闢鬆鬚須髮發臺檯颱台於么幹干後后裏裡里雲云")


class LossyConversion(RuntimeError):
    """A conversion would have lost or added characters."""


def same_lengths(before, after):
    """The converted texts, after checking each kept its length (opencc t2s
    maps character to character; anything else means text was lost)."""
    if len(before) != len(after):
        raise LossyConversion("%d texts converted into %d" % (len(before), len(after)))
    for a, b in zip(before, after):
        if len(a) != len(b):
            raise LossyConversion("conversion changed the length of %r into %r" % (a, b))
    return after


def t2s(texts):
    """Convert a list of strings with opencc t2s in one call (line per item)."""
    texts = [t.replace("\n", " ") for t in texts]
    data = "\n".join(texts) + "\n"
    out = subprocess.run(["opencc", "-c", "t2s.json"], input=data.encode("utf-8"),
                         stdout=subprocess.PIPE, check=True).stdout.decode("utf-8")
    return same_lengths(texts, out.split("\n")[: len(texts)])


def gb2312_ok(s):
    try:
        s.encode("gb2312")
        return True
    except UnicodeEncodeError:
        return False


def clauses_of(lines):
    """Split poem lines into clauses; None marks a clause unusable as a quiz
    fragment (quotes, odd characters), which also breaks the sequence."""
    out = []
    for ln in lines:
        ln = ln.strip().replace(" ", "").replace("\u3000", "")
        if not ln:
            continue
        for c in _SPLIT.split(ln):
            if c == "":
                continue
            out.append(c if _CJK.match(c) and gb2312_ok(c) else None)
    return out


def base_title(t):
    t = t.strip()
    t = re.split(r"[・·]", t)[0]
    t = re.sub(r"[（(].*?[)）]", "", t)
    t = re.sub(r"(其[一二三四五六七八九十]+|[一二三四五六七八九十]+首)$", "", t)
    return t.strip()


def read_fortunes_tang300():
    path = os.path.join(FORTUNES, "tang300")
    t = open(path, encoding="utf-8").read()
    t = re.sub(r"\x1b\[[0-9;]*m", "", t)
    poems = []
    for ent in t.split("\n%\n"):
        lines = [l for l in ent.split("\n") if l.strip()]
        if len(lines) < 3:
            continue
        m = re.match(r"^《(.+)》$", lines[0].strip())
        a = re.match(r"^作者[：:](.+)$", lines[1].strip())
        if not m or not a:
            continue
        poems.append({"title": m.group(1), "author": a.group(1).strip(),
                      "lines": lines[2:]})
    return poems


def read_cp_tang300():
    d = json.load(open(os.path.join(POETRY, "mengxue", "tangshisanbaishou.json"), encoding="utf-8"))
    raw = []
    for sec in d["content"]:
        for p in sec["content"]:
            raw.append(p)
    # one opencc call for everything: title, author, paragraphs
    flat = []
    for p in raw:
        flat.append(p["chapter"] or "")
        flat.append(p["author"] or "")
        flat.extend(p["paragraphs"])
    conv = t2s(flat)
    poems, i = [], 0
    for p in raw:
        title, author = conv[i], conv[i + 1]
        n = len(p["paragraphs"])
        orig = p["paragraphs"]
        lines = conv[i + 2: i + 2 + n]
        i += 2 + n
        # drop lines whose original holds a risky character
        lines = [l if not (set(o) & RISKY) else "※" for l, o in zip(lines, orig)]
        poems.append({"title": title, "author": author, "lines": lines})
    return poems


def pairs_of(poem):
    """Consecutive clause pairs (a, b) of one poem, both usable."""
    cl = clauses_of(poem["lines"])
    return [(a, b) for a, b in zip(cl, cl[1:]) if a and b]


def couplets_of(poem):
    """Whole lines "A,B" made of exactly two clauses."""
    out = []
    for ln in poem["lines"]:
        parts = [c for c in _SPLIT.split(ln.strip()) if c]
        if len(parts) == 2 and all(_CJK.match(c) and gb2312_ok(c) for c in parts):
            out.append(tuple(parts))
    return out


def unique_next(pair_lists, min_len):
    """Map clause -> following clause, kept only where the clause is long
    enough and every occurrence in the corpus has the same successor."""
    seen = {}
    for pairs in pair_lists:
        for a, b in pairs:
            seen.setdefault(a, set()).add(b)
    return {a: next(iter(bs)) for a, bs in seen.items() if len(bs) == 1 and len(a) >= min_len}


# Titles shared with other poets in the complete Tang corpus are asked only when
# quiz rounds know the title by this one poem.
CANONICAL_TITLES = {"登鹳雀楼", "春晓", "蜀道难", "将进酒", "游子吟", "春望", "望岳",
                    "登岳阳楼", "客至", "石鼓歌", "老将行", "桃源行", "行路难"}


def quantang_title_authors():
    import glob
    ts = []
    for f in sorted(glob.glob(os.path.join(POETRY, "quantangshi", "poet.tang.*.json"))):
        for p in json.load(open(f, encoding="utf-8")):
            ts.append((p["title"], p["author"]))
    conv = t2s([t for t, a in ts] + [a for t, a in ts])
    n = len(ts)
    m = {}
    for i in range(n):
        m.setdefault(base_title(conv[i]), set()).add(conv[n + i])
    return m


def tang_lines():
    """Quiz lines from the Tang selection, in source order, grouped by kind."""
    fp = read_fortunes_tang300()
    cp = read_cp_tang300()
    f_pairs = set(p for poem in fp for p in pairs_of(poem))
    c_pairs = set(p for poem in cp for p in pairs_of(poem))
    agreed = f_pairs & c_pairs
    # all occurrences of a clause in either source, for the uniqueness test
    nxt = unique_next([pairs_of(p) for p in fp + cp], 4)

    c_titles = {}
    for p in cp:
        c_titles.setdefault(base_title(p["title"]), set()).add(p["author"])
    f_titles = {}
    for p in fp:
        f_titles.setdefault(base_title(p["title"]), set()).add(p["author"])

    qts = quantang_title_authors()
    nextq, authq, fromq = [], [], []
    done = set()
    for poem in fp:
        for a, b in pairs_of(poem):
            if (a, b) in agreed and nxt.get(a) == b and a not in done:
                done.add(a)
                nextq.append('"%s"的下一句是?【%s】' % (a, b))
        bt = base_title(poem["title"])
        ok_title = (len(f_titles.get(bt, ())) == 1 and c_titles.get(bt) == {poem["author"]}
                    and _CJK.match(bt) and gb2312_ok(bt) and gb2312_ok(poem["author"]))
        if ok_title:
            q = "<%s>的作者是?【%s】" % (bt, poem["author"])
            others = qts.get(bt, set()) - {poem["author"]}
            if q not in authq and (not others or bt in CANONICAL_TITLES):
                authq.append(q)
            c_coup = set(c for cpo in cp if base_title(cpo["title"]) == bt for c in couplets_of(cpo))
            for a, b in couplets_of(poem):
                if (a, b) in c_coup:
                    fromq.append('"%s,%s"出自【<%s>】' % (a, b, bt))
    return nextq, authq, fromq


# ---------------------------------------------------------------- Song ci

# Poets in the order their lines are preferred when the bank has room for only
# part of the fragments; everyone else follows in source order.
SONG_POETS = ["苏轼", "李清照", "辛弃疾", "柳永", "欧阳修", "晏殊", "范仲淹", "王安石",
              "陆游", "秦观", "晏几道", "周邦彦", "姜夔", "张先", "贺铸", "陈与义",
              "张孝祥", "蒋捷", "范成大", "吴文英", "史达祖", "张炎", "王沂孙"]
# author fields that are not a person
BAD_AUTHORS = {"无名氏", "佚名"}

_SENTENCE_END = re.compile(r"[。？！.?!]")
_CLAUSE_END = re.compile(r"[，；：,;:]")
# a fortunes attribution line: "-- 作者《词牌·题目》"
_FORTUNE_BY = re.compile(r"^\s*--\s*(\S+?)\s*《(.+?)》\s*$")

# Clause pairs both sources agree on that still make a misleading "下一句"
# question: the sentence is known cut differently, or the sources share a
# variant reading that most editions do not print.
MISREAD_PAIRS = {
    # 苏轼's 水龙吟 is read "细看来,不是杨花,点点是离人泪"; asked as 不是杨花点点
    # it would give a cut answer to the line everyone quotes
    ("不是杨花点点", "是离人泪"),
    # 辛弃疾's 念奴娇 (书东流村壁) is known as "行人曾见"
    ("闻道绮陌东头", "行人长见"),
}

MIN_FRAGMENT = 5   # a "下一句" fragment of four characters or fewer is no question
MIN_ANSWER = 4     # nor is an answer of three characters or fewer
MIN_OPENING = 7    # characters in the two clauses an opening question quotes


def ci_of(author, tune, paragraphs):
    """A ci as its author, tune and sentences, each sentence a list of clauses.
    Sentences end at 。？！ or a paragraph end: a stanza or couplet break always
    falls there, so two clauses of one sentence never straddle one."""
    sents = []
    for par in paragraphs:
        par = par.strip().replace(" ", "").replace("\u3000", "")
        for sent in _SENTENCE_END.split(par):
            cl = [c for c in _CLAUSE_END.split(sent) if c]
            if cl:
                sents.append(cl)
    return {"author": author, "tune": tune, "sents": sents}


def clause_fault(c):
    """None if c can be quoted in a bank line, else why not."""
    if not gb2312_ok(c):
        return "unencodable"
    if not _CJK.match(c):
        return "odd"
    return None


def ci_pairs(ci):
    """Every two consecutive clauses of the ci, (a, b, same sentence)."""
    flat = [(c, k) for k, sent in enumerate(ci["sents"]) for c in sent]
    return [(a, b, ka == kb) for (a, ka), (b, kb) in zip(flat, flat[1:])]


def read_song_selection():
    """The chinese-poetry package's 宋词三百首, converted to simplified."""
    d = json.load(open(os.path.join(POETRY, "songci", "宋词三百首.json"), encoding="utf-8"))
    flat = []
    for p in d:
        flat += [p["author"], p["rhythmic"]] + p["paragraphs"]
    conv = t2s(flat)
    out, i = [], 0
    safe = set("于后里云台干么发须")  # their conversion is right in ci
    for p in d:
        author, tune = conv[i], conv[i + 1]
        n = len(p["paragraphs"])
        pars = [c if not (set(o) & (RISKY - safe)) else "※"
                for c, o in zip(conv[i + 2: i + 2 + n], p["paragraphs"])]
        i += 2 + n
        out.append(ci_of(author, tune, pars))
    return out


def read_song_corpus():
    """The complete Song ci corpus of the same package, converted."""
    import glob
    d = []
    for f in sorted(glob.glob(os.path.join(POETRY, "songci", "ci.song.*.json"))):
        d += json.load(open(f, encoding="utf-8"))
    flat = []
    for p in d:
        flat += [p["author"]] + p["paragraphs"]
    conv = t2s(flat)
    out, i = [], 0
    for p in d:
        n = len(p["paragraphs"])
        out.append(ci_of(conv[i], "", conv[i + 1: i + 1 + n]))
        i += 1 + n
    return out


def read_fortunes_ci():
    """Every entry of fortunes-zh's "chinese" file signed "-- 作者《题》" (ci
    among them, whole or in excerpts; already simplified). The tune is the
    title up to its first separator: "念奴娇·赤壁怀古" is 念奴娇."""
    t = open(os.path.join(FORTUNES, "chinese"), encoding="utf-8").read()
    t = re.sub(r"\x1b\[[0-9;]*m", "", t)
    out = []
    for ent in t.split("\n%\n"):
        lines = [l for l in ent.split("\n") if l.strip()]
        m = _FORTUNE_BY.match(lines[-1]) if len(lines) >= 2 else None
        if m:
            tune = re.split(r"[·・\-/ ]", m.group(2))[0]
            out.append(ci_of(m.group(1), tune, ["".join(l.strip() for l in lines[:-1])]))
    return out


def tune_fault(tune):
    """None for a usable tune name; a one-character name is cut short, one
    with 、 or ・ holds two names, one outside GB2312 cannot be written."""
    if len(tune) < 2 or "、" in tune or clause_fault(tune):
        return "tune"
    return None


def song_questions(selection, second, corpus):
    """Quiz lines from the ci of `selection` that `second` (an independent
    transcription) confirms; `corpus` is every ci known, for the uniqueness
    and attribution tests. Returns (next, who, tune) line lists and a Counter
    of the candidates left out, by the first rule each one broke."""
    rank = {a: i for i, a in enumerate(SONG_POETS)}
    selection = sorted(selection, key=lambda c: rank.get(c["author"], len(SONG_POETS)))
    everything = selection + second + corpus

    successors, pair_authors = {}, {}
    for ci in everything:
        for a, b, _ in ci_pairs(ci):
            successors.setdefault(a, set()).add(b)
            pair_authors.setdefault((a, b), set()).add(ci["author"])
    confirmed = {}   # author -> pairs of the second source
    openings = {}    # author -> {(first clause, second clause): tune}
    for ci in second:
        confirmed.setdefault(ci["author"], set()).update((a, b) for a, b, _ in ci_pairs(ci))
        cl = [c for s in ci["sents"] for c in s]
        if len(cl) >= 2:
            openings.setdefault(ci["author"], {}).setdefault((cl[0], cl[1]), set()).add(ci["tune"])

    def disputed(ci):
        """The ci, or two lines of it, appear under another poet as well."""
        shared = sum(1 for a, b, _ in ci_pairs(ci)
                     if not (clause_fault(a) or clause_fault(b))
                     and pair_authors[(a, b)] - {ci["author"]})
        return shared >= 2

    nextq, whoq, tuneq = [], [], []
    dropped = Counter()
    asked = set()
    for ci in selection:
        author = ci["author"]
        dispute = disputed(ci)
        for a, b, same in ci_pairs(ci):
            why = clause_fault(a) or clause_fault(b)
            if not why and not same:
                why = "stanza jump"
            if not why and (len(a) < MIN_FRAGMENT or len(b) < MIN_ANSWER):
                why = "short"
            if not why and dispute:
                why = "disputed"
            if not why and (a, b) not in confirmed.get(author, ()):
                why = "one source"
            if not why and (a, b) in MISREAD_PAIRS:
                why = "misread"
            if not why and successors[a] != {b}:
                why = "several continuations"
            if not why and a in asked:
                why = "asked already"
            if why:
                dropped["next: " + why] += 1
                continue
            asked.add(a)
            nextq.append('"%s"的下一句是?【%s】' % (a, b))

        first = ci_pairs(ci)[:1]
        if not first:
            continue
        a, b, same = first[0]
        why = clause_fault(a) or clause_fault(b)
        if not why and not same:
            why = "stanza jump"
        if not why and len(a) + len(b) < MIN_OPENING:
            why = "short"
        if not why and (len(author) < 2 or author in BAD_AUTHORS or clause_fault(author)):
            why = "author"
        if not why and dispute:
            why = "disputed"
        tunes = openings.get(author, {}).get((a, b))
        if not why and tunes is None:
            why = "one source"
        if not why and (successors[a] != {b} or len(pair_authors[(a, b)]) != 1):
            why = "several continuations"
        if why:
            dropped["opening: " + why] += 2
            continue
        whoq.append('"%s,%s"是哪位词人的句子?【%s】' % (a, b, author))
        why = tune_fault(ci["tune"])
        if not why and tunes != {ci["tune"]}:
            why = "one source"
        if why:
            dropped["tune: " + why] += 1
            continue
        tuneq.append('"%s,%s"所用的词牌是?【%s】' % (a, b, ci["tune"]))
    return nextq, whoq, tuneq, dropped


def songci_lines():
    return song_questions(read_song_selection(), read_fortunes_ci(), read_song_corpus())


def _ci(author, tune, *paragraphs):
    return ci_of(author, tune, paragraphs)


_MOON = ("明月几时有，把酒问青天。", "不知天上宫阙，今夕是何年。",
         "起舞弄清影，何似在人间。", "转朱阁，低绮户，照无眠。")
_MOON_LINES = {
    '"明月几时有,把酒问青天"是哪位词人的句子?【苏轼】',
    '"明月几时有,把酒问青天"所用的词牌是?【水调歌头】',
    '"明月几时有"的下一句是?【把酒问青天】',
    '"不知天上宫阙"的下一句是?【今夕是何年】',
    '"起舞弄清影"的下一句是?【何似在人间】',
}
# (what the case shows, selection, second transcription, corpus, lines made)
SONG_CASES = [
    ("two agreeing transcriptions; no jump from 何似在人间 across the stanza break to 转朱阁, "
     "no three-character fragment (转朱阁, 低绮户)",
     [_ci("苏轼", "水调歌头", *_MOON)], [_ci("苏轼", "水调歌头", *_MOON)], [], _MOON_LINES),
    ("no second transcription",
     [_ci("苏轼", "水调歌头", *_MOON)], [], [], set()),
    ("the second transcription signs another poet",
     [_ci("苏轼", "水调歌头", *_MOON)], [_ci("苏辙", "水调歌头", *_MOON)], [], set()),
    ("a typo in one transcription drops the lines that hold it",
     [_ci("辛弃疾", "念奴娇", "野棠花落，又匆匆过了，青明时节。", "闻道绮陌东头，行人曾见。")],
     [_ci("辛弃疾", "念奴娇", "野棠花落，又匆匆过了，清明时节。", "闻道绮陌东头，行人曾见。")], [],
     {'"野棠花落,又匆匆过了"是哪位词人的句子?【辛弃疾】',
      '"野棠花落,又匆匆过了"所用的词牌是?【念奴娇】',
      '"闻道绮陌东头"的下一句是?【行人曾见】'}),
    ("a character outside GB2312 drops the clause's lines, never shortens them",
     [_ci("周邦彦", "解语花", "风销焰蜡，露浥烘炉，花市光相射。")],
     [_ci("周邦彦", "解语花", "风销焰蜡，露浥烘炉，花市光相射。")], [], set()),
    ("a source that lost that character disagrees with one that kept it",
     [_ci("周邦彦", "解语花", "风销焰蜡，露烘炉，花市光相射。")],
     [_ci("周邦彦", "解语花", "风销焰蜡，露浥烘炉，花市光相射。")], [], set()),
    ("fragments of four characters, answers of three",
     [_ci("辛弃疾", "永遇乐", "千古江山，英雄无觅，孙仲谋处。", "想当年，金戈铁马，气吞万里如虎。")],
     [_ci("辛弃疾", "永遇乐", "千古江山，英雄无觅，孙仲谋处。", "想当年，金戈铁马，气吞万里如虎。")], [],
     {'"千古江山,英雄无觅"是哪位词人的句子?【辛弃疾】',
      '"千古江山,英雄无觅"所用的词牌是?【永遇乐】'}),
    ("an answer of three characters",
     [_ci("苏轼", "江城子", "十年生死两茫茫，不思量，自难忘。")],
     [_ci("苏轼", "江城子", "十年生死两茫茫，不思量，自难忘。")], [],
     {'"十年生死两茫茫,不思量"是哪位词人的句子?【苏轼】',
      '"十年生死两茫茫,不思量"所用的词牌是?【江城子】'}),
    ("an unusable first clause drops the opening question, even where an excerpt starts later",
     [_ci("周邦彦", "解语花", "风销焰蜡，露浥烘炉。", "桂华流瓦，纤云散，耿耿素娥欲下。")],
     [_ci("周邦彦", "解语花", "桂华流瓦，纤云散，耿耿素娥欲下。")], [], set()),
    ("an opening quotes the first sentence's first clauses or is not asked",
     [_ci("姜夔", "暗香", "旧时月色。", "算几番照我，梅边吹笛。")],
     [_ci("姜夔", "暗香", "旧时月色。", "算几番照我，梅边吹笛。")], [],
     {'"算几番照我"的下一句是?【梅边吹笛】'}),
    ("a tune name the other transcription gives longer is not asked",
     [_ci("柳永", "浪淘沙", "梦觉透窗风一线，寒灯吹息。")],
     [_ci("柳永", "浪淘沙慢", "梦觉透窗风一线，寒灯吹息。")], [],
     {'"梦觉透窗风一线,寒灯吹息"是哪位词人的句子?【柳永】',
      '"梦觉透窗风一线"的下一句是?【寒灯吹息】'}),
    ("a ci found under two poets",
     [_ci("王安石", "清平乐", "留春不住，费尽莺儿语，满地残红宫锦污。")],
     [_ci("王安石", "清平乐", "留春不住，费尽莺儿语，满地残红宫锦污。")],
     [_ci("王安国", "", "留春不住，费尽莺儿语，满地残红宫锦污。")], set()),
    ("a pair known to be read with a different cut",
     [_ci("苏轼", "水龙吟", "细看来，不是杨花点点，是离人泪。")],
     [_ci("苏轼", "水龙吟", "细看来，不是杨花点点，是离人泪。")], [],
     {'"细看来,不是杨花点点"是哪位词人的句子?【苏轼】',
      '"细看来,不是杨花点点"所用的词牌是?【水龙吟】'}),
    ("a fragment that goes on differently elsewhere",
     [_ci("苏轼", "水调歌头", *_MOON)], [_ci("苏轼", "水调歌头", *_MOON)],
     [_ci("某人", "", "起舞弄清影，翩然下九天。")],
     _MOON_LINES - {'"起舞弄清影"的下一句是?【何似在人间】'}),
]


def song_self_test():
    """Problems found running the Song ci rules over SONG_CASES."""
    errs = []
    for name, sel, second, corpus, want in SONG_CASES:
        nextq, whoq, tuneq, _ = song_questions(sel, second, corpus)
        got = set(nextq + whoq + tuneq)
        if got != want:
            errs.append("Song ci rule case '%s': made %s, want %s"
                        % (name, sorted(got - want), sorted(want - got)))
    try:
        same_lengths(["露浥烘炉"], ["露烘炉"])
        errs.append("a conversion that lost a character was accepted")
    except LossyConversion:
        pass
    return errs
