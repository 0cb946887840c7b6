"""The URL package as a Python program sees it: taking URLs apart, testing, encoding, decoding
and joining them, international domain names, odd input, registration and recalculation."""

import string
from urllib.parse import unquote_to_bytes, urlencode

import pytest
from hypothesis import given, settings, strategies as st

import orvel
from sheet_calc import calc, custom, package_sheet

VALUE = "#VALUE! "
UNRESERVED = frozenset((string.ascii_letters + string.digits).encode())


@pytest.fixture
def url():
    return package_sheet("url")


def encoded(text):
    """Every UTF-8 byte but ASCII letters and digits as %XX with upper-case hex digits."""
    return "".join(chr(b) if b in UNRESERVED else f"%{b:02X}" for b in text.encode())


class TestComponents:
    @pytest.mark.parametrize(
        "text,parts",
        [
            # text: scheme, host, port, path, query, fragment
            ("HTTPS://Example.COM/", ("https", "example.com", 0, "/", "", "")),
            ("https://example.com", ("https", "example.com", 0, "/", "", "")),
            ("http://[::1]:8080/", ("http", "[::1]", 8080, "/", "", "")),
            ("https://x.org:443/", ("https", "x.org", 0, "/", "", "")),
            ("http://x.org:80/a", ("http", "x.org", 0, "/a", "", "")),
            ("http://x.org:8080/a", ("http", "x.org", 8080, "/a", "", "")),
            ("http://x.org:0/", ("http", "x.org", 0, "/", "", "")),
            ("http://x.org:65535/", ("http", "x.org", 65535, "/", "", "")),
            ("ws://x.org:80/", ("ws", "x.org", 0, "/", "", "")),
            ("wss://x.org:443/", ("wss", "x.org", 0, "/", "", "")),
            ("ftp://x.org:21/", ("ftp", "x.org", 0, "/", "", "")),
            ("foo://x.org:80/", ("foo", "x.org", 80, "/", "", "")),
            ("foo://x.org", ("foo", "x.org", 0, "", "", "")),
            ("https://x.org/?a=1&b=%20#top", ("https", "x.org", 0, "/", "a=1&b=%20", "top")),
            ("https://x.org/?#", ("https", "x.org", 0, "/", "", "")),
            ("https://x.org/p?a b#c d", ("https", "x.org", 0, "/p", "a%20b", "c%20d")),
            ("https://x.org/a b/é", ("https", "x.org", 0, "/a%20b/%C3%A9", "", "")),
            ("https://x.org/a/./b/../c", ("https", "x.org", 0, "/a/c", "", "")),
            ("https://user:pass@x.org/", ("https", "x.org", 0, "/", "", "")),
            ("mailto:someone@example.com", ("mailto", "", 0, "someone@example.com", "", "")),
            ("file:///etc/passwd", ("file", "", 0, "/etc/passwd", "", "")),
            ("javascript:alert(1)", ("javascript", "", 0, "alert(1)", "", "")),
            ("http://EXAMPLE.com./", ("http", "example.com.", 0, "/", "", "")),
            ("http://%41.com/", ("http", "a.com", 0, "/", "", "")),
            ("http://0x7f.1/", ("http", "127.0.0.1", 0, "/", "", "")),
            ("http://2130706433/", ("http", "127.0.0.1", 0, "/", "", "")),
            ("http://[::FFFF:192.168.0.1]/", ("http", "[::ffff:c0a8:1]", 0, "/", "", "")),
            ("http:example.com/a", ("http", "example.com", 0, "/a", "", "")),
            ("http:\\\\x.org\\a\\b", ("http", "x.org", 0, "/a/b", "", "")),
            ("  https://x.org/  ", ("https", "x.org", 0, "/", "", "")),
            ("\x01https://x.org/\x1f", ("https", "x.org", 0, "/", "", "")),
            ("https://x.org/a\tb\nc\r", ("https", "x.org", 0, "/abc", "", "")),
            ("https://x.org/a\x00b", ("https", "x.org", 0, "/a%00b", "", "")),
            ("https://x.org/#a#b", ("https", "x.org", 0, "/", "", "a#b")),
        ],
    )
    def test_parts(self, url, text, parts):
        names = ("URL_SCHEME", "URL_HOST", "URL_PORT", "URL_PATH", "URL_QUERY", "URL_FRAGMENT")
        got = tuple(calc(url, f"={name}(A1)", text) for name in names)
        assert got == parts
        assert type(got[2]) is int

    @pytest.mark.parametrize(
        "host,ascii",
        [
            ("Bücher.example", "xn--bcher-kva.example"),
            ("日本語.jp", "xn--wgv71a119e.jp"),
            ("ÉXAMPLE.com", "xn--xample-9ua.com"),
            ("ｅｘａｍｐｌｅ.com", "example.com"),
            ("ex\u00adample.com", "example.com"),
            ("a\u3002b.com", "a.b.com"),
            ("München.DE", "xn--mnchen-3ya.de"),
            ("xn--bcher-kva.example", "xn--bcher-kva.example"),
        ],
    )
    def test_international_hosts_match_python_idna(self, url, host, ascii):
        # Python's codec implements IDNA 2003; these names are mapped alike by the URL standard.
        assert ascii == ".".join(
            label.encode("idna").decode().lower()
            for label in host.replace("\u3002", ".").split(".")
        )
        assert calc(url, "=URL_HOST(A1)", f"https://{host}/") == ascii

    def test_sharp_s_is_kept_as_the_url_standard_says(self, url):
        # Nontransitional processing keeps "ß" (IDNA 2003 would map it to "ss").
        assert calc(url, "=URL_HOST(A1)", "https://straße.de/") == "xn--strae-oqa.de"

    def test_functions_are_found_in_any_letter_case(self, url):
        assert calc(url, "=url_host(A1)", "https://X.org") == "x.org"
        assert calc(url, "=Url_Host(A1)", "abc") == (
            VALUE + "URL_HOST: invalid URL (relative URL without a base)"
        )


class TestPathSegment:
    URL = "https://x.org/a//b/c%20d"

    @pytest.mark.parametrize(
        "index,expected",
        [
            ("-1", "c d"),
            ("1", "a"),
            ("2", "b"),
            ("3", "c d"),
            ("4", ""),
            ("-3", "a"),
            ("-4", ""),
            ('"2"', "b"),
            ("TRUE", "a"),
            ("10^300", ""),
            ("-10^300", ""),
            ("2^63", ""),
            ("-(2^63)", ""),
        ],
    )
    def test_segment(self, url, index, expected):
        assert calc(url, f"=URL_PATH_SEGMENT(A1, {index})", self.URL) == expected

    @pytest.mark.parametrize(
        "index,message",
        [
            ("0", "URL_PATH_SEGMENT: index must be a non-zero whole number"),
            ("1.5", "URL_PATH_SEGMENT: index must be a non-zero whole number"),
            ("FALSE", "URL_PATH_SEGMENT: index must be a non-zero whole number"),
            ('"x"', "URL_PATH_SEGMENT: arg #2 must be a number"),
            ("B1", "URL_PATH_SEGMENT: arg #2 must be a number"),
        ],
    )
    def test_bad_index(self, url, index, message):
        assert calc(url, f"=URL_PATH_SEGMENT(A1, {index})", self.URL) == VALUE + message

    @pytest.mark.parametrize(
        "text,index,expected",
        [
            ("mailto:a@b.c", "1", ""),
            ("https://x.org", "1", ""),
            ("https://x.org/", "-1", ""),
            ("https://x.org/%E2%82%AC/x", "1", "€"),
            ("https://x.org/é", "1", "é"),
            ("https://x.org/a+b%2Fc", "1", "a+b/c"),
            ("https://x.org/%zz", "1", "%zz"),
            ("foo://h/a/b", "-1", "b"),
        ],
    )
    def test_segment_of_other_urls(self, url, text, index, expected):
        assert calc(url, f"=URL_PATH_SEGMENT(A1, {index})", text) == expected

    def test_undecodable_segment(self, url):
        got = calc(url, "=URL_PATH_SEGMENT(A1, 1)", "https://x.org/%FF")
        assert got == VALUE + "URL_PATH_SEGMENT: segment is not valid UTF-8"

    def test_url_is_checked_before_the_index(self, url):
        got = calc(url, '=URL_PATH_SEGMENT(A1, "x")', "abc")
        assert got == VALUE + "URL_PATH_SEGMENT: invalid URL (relative URL without a base)"


class TestParam:
    @pytest.mark.parametrize(
        "text,name,expected",
        [
            ("https://x.org/?q=a+b&q=c", "q", "a b"),
            ("https://x.org/?q=a+b&q=c", "Q", ""),
            ("https://x.org/", "q", ""),
            ("https://x.org/?a=%C3%A9", "a", "é"),
            ("https://x.org/?a=%FF", "a", "\ufffd"),
            ("https://x.org/?a=%FFok%E2%82", "a", "\ufffdok\ufffd"),
            ("https://x.org/?a", "a", ""),
            ("https://x.org/?a=1=2", "a", "1=2"),
            ("https://x.org/?%61=1", "a", "1"),
            ("https://x.org/?a+b=1", "a b", "1"),
            ("https://x.org/?=x", "", "x"),
            ("https://x.org/?a=1&&b=2", "b", "2"),
            ("https://x.org/?a=1;b=2", "b", ""),
            ("https://x.org/?a=%zz", "a", "%zz"),
            ("https://x.org/?é=1", "é", "1"),
            ("https://x.org/?a=1#b=2", "b", ""),
        ],
    )
    def test_param(self, url, text, name, expected):
        assert calc(url, "=URL_PARAM(A1, B1)", text, name) == expected

    def test_name_must_be_text_after_the_url_parses(self, url):
        assert calc(url, "=URL_PARAM(A1, 5)", "https://x.org/?5=a") == (
            VALUE + "URL_PARAM: arg #2 must be text"
        )
        assert calc(url, "=URL_PARAM(A1, 5)", "nope") == (
            VALUE + "URL_PARAM: invalid URL (relative URL without a base)"
        )


class TestValid:
    @pytest.mark.parametrize(
        "text,expected",
        [
            ("https://x.org", True),
            ("mailto:a@b.c", True),
            ("javascript:alert(1)", True),
            ("foo:", True),
            ("/relative/path", False),
            ("", False),
            ("x.org", False),
            ("http://", False),
            ("http://exa mple.com", False),
            ("http://999.1.1.1", False),
            ("http://[::1", False),
            ("http://x.org:99999", False),
            ("http://a\x00b.com", False),
            ("https://xn--a.ß/", False),
            ("https://\u0301a.com/", False),
            ("1http://x.org", False),
        ],
    )
    def test_valid(self, url, text, expected):
        assert calc(url, "=URL_VALID(A1)", text) is expected

    @pytest.mark.parametrize("formula", ["=URL_VALID(5)", "=URL_VALID(TRUE)", "=URL_VALID(B1)"])
    def test_non_text_is_an_error_not_false(self, url, formula):
        assert calc(url, formula) == VALUE + "URL_VALID: arg #1 must be text"


class TestEncodeDecode:
    @pytest.mark.parametrize(
        "text,expected",
        [
            ("a b&c", "a%20b%26c"),
            ("é", "%C3%A9"),
            ("-._~", "%2D%2E%5F%7E"),
            ("AZaz09", "AZaz09"),
            ("", ""),
            ("\x00", "%00"),
            ("€😀", "%E2%82%AC%F0%9F%98%80"),
            ("100%", "100%25"),
        ],
    )
    def test_encode(self, url, text, expected):
        assert expected == encoded(text)
        assert calc(url, "=URL_ENCODE(A1)", text) == expected

    @pytest.mark.parametrize(
        "text",
        [
            "a%20b+c",
            "100%",
            "%",
            "%2",
            "%zz",
            "%%41",
            "%c3%a9",
            "%C3%A9",
            "%00",
            "a%2",
            "%E2%82%AC",
            "plain",
            "",
        ],
    )
    def test_decode_matches_python(self, url, text):
        assert calc(url, "=URL_DECODE(A1)", text) == unquote_to_bytes(text).decode("utf-8")

    @pytest.mark.parametrize("text", ["%FF", "%e9", "%C3", "%C0%80", "%ED%A0%80", "ok%F4%90%80%80"])
    def test_decode_to_invalid_utf8(self, url, text):
        with pytest.raises(UnicodeDecodeError):
            unquote_to_bytes(text).decode("utf-8")
        assert calc(url, "=URL_DECODE(A1)", text) == VALUE + "URL_DECODE: result is not valid UTF-8"


class TestJoin:
    BASE = "http://a/b/c/d;p?q"

    @pytest.mark.parametrize(
        "reference,expected",
        [
            ("g", "http://a/b/c/g"),
            ("./g", "http://a/b/c/g"),
            ("g/", "http://a/b/c/g/"),
            ("/g", "http://a/g"),
            ("//g", "http://g/"),
            ("?y", "http://a/b/c/d;p?y"),
            ("g?y", "http://a/b/c/g?y"),
            ("#s", "http://a/b/c/d;p?q#s"),
            ("g#s", "http://a/b/c/g#s"),
            ("g?y#s", "http://a/b/c/g?y#s"),
            (";x", "http://a/b/c/;x"),
            ("g;x", "http://a/b/c/g;x"),
            ("", "http://a/b/c/d;p?q"),
            (".", "http://a/b/c/"),
            ("./", "http://a/b/c/"),
            ("..", "http://a/b/"),
            ("../", "http://a/b/"),
            ("../g", "http://a/b/g"),
            ("../..", "http://a/"),
            ("../../g", "http://a/g"),
            ("../../../g", "http://a/g"),
            ("../../../../g", "http://a/g"),
            ("g:h", "g:h"),
            ("https://y.org/z", "https://y.org/z"),
            ("http:g", "http://a/b/c/g"),
            ("\\g", "http://a/g"),
            ("g h", "http://a/b/c/g%20h"),
        ],
    )
    def test_reference_resolution(self, url, reference, expected):
        assert calc(url, "=URL_JOIN(A1, B1)", self.BASE, reference) == expected

    @pytest.mark.parametrize(
        "base,reference,expected",
        [
            ("https://x.org/a/b", "../c", "https://x.org/c"),
            ("https://x.org/a?q", "https:", "https://x.org/a?q"),
            ("mailto:x@y.z", "#frag", "mailto:x@y.z#frag"),
            ("mailto:x@y.z", "https://x.org", "https://x.org/"),
        ],
    )
    def test_join(self, url, base, reference, expected):
        assert calc(url, "=URL_JOIN(A1, B1)", base, reference) == expected

    @pytest.mark.parametrize(
        "base,reference,message",
        [
            ("mailto:x@y.z", "x", "URL_JOIN: relative URL with a cannot-be-a-base base"),
            ("mailto:x@y.z", "", "URL_JOIN: relative URL with a cannot-be-a-base base"),
            ("abc", "x", "URL_JOIN: invalid URL (relative URL without a base)"),
            ("https://x.org/", "http://[", "URL_JOIN: invalid IPv6 address"),
            ("https://x.org/", "//", "URL_JOIN: empty host"),
            ("https://x.org/", "http://x.org:99999", "URL_JOIN: invalid port number"),
        ],
    )
    def test_failure(self, url, base, reference, message):
        assert calc(url, "=URL_JOIN(A1, B1)", base, reference) == VALUE + message

    def test_reference_must_be_text(self, url):
        assert (
            calc(url, "=URL_JOIN(A1, 5)", "https://x.org")
            == VALUE + "URL_JOIN: arg #2 must be text"
        )


class TestFailures:
    @pytest.mark.parametrize(
        "text,description",
        [
            ("abc", "relative URL without a base"),
            ("/relative", "relative URL without a base"),
            ("", "relative URL without a base"),
            ("http://", "empty host"),
            ("https://user@/", "empty host"),
            ("http://x.org:99999/", "invalid port number"),
            ("http://x.org:8a/", "invalid port number"),
            ("http://999.1.1.1/", "invalid IPv4 address"),
            ("http://1.2.3.4.5/", "invalid IPv4 address"),
            ("http://[::1/", "invalid IPv6 address"),
            ("http://[1:2:3]/", "invalid IPv6 address"),
            ("https://xn--a.ß/", "invalid international domain name"),
            ("https://\u0301a.com/", "invalid international domain name"),
            ("https://a\u200db.com/", "invalid international domain name"),
            ("http://[::1]x/", "invalid IPv6 address"),
            ("http://x.org:80:80/", "invalid port number"),
            ("http://user@:80/", "empty host"),
            ("http:///", "empty host"),
            ("http://1.2.3.09/", "invalid IPv4 address"),
            ("http://4294967296/", "invalid IPv4 address"),
            ("file://[/", "invalid IPv6 address"),
            ("foo://a b/", "invalid domain character"),
            ("foo://:80/", "empty host"),
            ("foo://[x]/", "invalid IPv6 address"),
            ("foo://x.org:99999/", "invalid port number"),
        ],
    )
    def test_invalid_url_names_the_reason(self, url, text, description):
        for name in ("URL_SCHEME", "URL_HOST", "URL_PORT", "URL_PATH", "URL_QUERY", "URL_FRAGMENT"):
            assert calc(url, f"={name}(A1)", text) == VALUE + f"{name}: invalid URL ({description})"

    @pytest.mark.parametrize(
        "formula,message",
        [
            ("=URL_HOST(5)", "URL_HOST: arg #1 must be text"),
            ("=URL_SCHEME(TRUE)", "URL_SCHEME: arg #1 must be text"),
            ("=URL_PATH(B1)", "URL_PATH: arg #1 must be text"),
            ("=URL_QUERY(C1)", "URL_QUERY: arg #1 must be text"),
            ("=URL_ENCODE(5)", "URL_ENCODE: arg #1 must be text"),
            ("=URL_DECODE(C1)", "URL_DECODE: arg #1 must be text"),
            ("=URL_HOST(A1:B1)", "URL_HOST: expected 1 arg"),
            ("=URL_HOST()", "URL_HOST: expected 1 arg"),
            ("=URL_JOIN(A1)", "URL_JOIN: expected 2 args"),
            ("=URL_PARAM(A1, B1, A1)", "URL_PARAM: expected 2 args"),
            ("=URL_PATH_SEGMENT(A1)", "URL_PATH_SEGMENT: expected 2 args"),
            ("=URL_ENCODE(A1, A1)", "URL_ENCODE: expected 1 arg"),
        ],
    )
    def test_argument_failure(self, url, formula, message):
        # A1 a URL, B1 empty, C1 a custom value: text only, no conversion.
        got = calc(url, formula, "https://x.org", None, custom("jdate", "2024-01-01"))
        assert got == VALUE + message

    def test_an_error_argument_is_no_text(self, url):
        url.set_cells([("A1", "=1/0"), ("B1", "=URL_HOST(A1)")])
        assert url.get_typed("B1") == VALUE + "URL_HOST: arg #1 must be text"


class TestOddInput:
    def test_very_long_url(self, url):
        path = "/" + "a" * 1_000_000
        assert calc(url, "=URL_PATH(A1)", "https://x.org" + path) == path
        assert calc(url, "=URL_PATH_SEGMENT(A1, -1)", "https://x.org" + path) == path[1:]

    def test_many_segments_and_params(self, url):
        text = (
            "https://x.org/"
            + "s/" * 50_000
            + "last?"
            + "&".join(f"k{i}={i}" for i in range(50_000))
        )
        assert calc(url, "=URL_PATH_SEGMENT(A1, -1)", text) == "last"
        assert calc(url, "=URL_PATH_SEGMENT(A1, 50000)", text) == "s"
        assert calc(url, "=URL_PARAM(A1, B1)", text, "k49999") == "49999"

    def test_text_that_is_not_unicode_is_refused_at_the_boundary(self, url):
        with pytest.raises(UnicodeEncodeError):
            url.set_cells([("A1", "https://x.org/\ud800")])
        url.set_cells([("A1", "https://x.org/ok"), ("B1", "=URL_PATH(A1)")])
        assert url.get_typed("B1") == "/ok"

    @pytest.mark.parametrize(
        "text",
        ["http://\u0000", "http://\ufffd.com", "https://%ef%bf%bd.com", "http://a..b", "http://."],
    )
    def test_odd_hosts_never_crash(self, url, text):
        host = calc(url, "=URL_HOST(A1)", text)
        assert isinstance(host, str)
        valid = calc(url, "=URL_VALID(A1)", text)
        assert valid is (not host.startswith(VALUE))


URL_FUNCTIONS = [
    "URL_SCHEME", "URL_HOST", "URL_PORT", "URL_PATH", "URL_PATH_SEGMENT", "URL_QUERY",
    "URL_FRAGMENT", "URL_PARAM", "URL_VALID", "URL_ENCODE", "URL_DECODE", "URL_JOIN",
]  # fmt: skip

BUILTIN_COUNT = len(orvel.list_functions())


def function_names(sheet):
    return [info["name"] for info in sheet.list_functions()]


class TestRegistration:
    def test_the_twelve_functions_in_their_order(self, url):
        assert function_names(url)[BUILTIN_COUNT:] == URL_FUNCTIONS

    def test_second_registration_fails_at_once_and_changes_nothing(self, url):
        with pytest.raises(ValueError) as caught:
            url.register_url()
        assert str(caught.value) == "custom function name collides with existing: URL_SCHEME"
        assert function_names(url)[BUILTIN_COUNT:] == URL_FUNCTIONS

    def test_a_taken_name_keeps_the_functions_before_it(self, sheet):
        sheet.register_function("Url_Path", lambda args: "mine")
        with pytest.raises(ValueError) as caught:
            sheet.register_url()
        assert str(caught.value) == "custom function name collides with existing: URL_PATH"
        assert function_names(sheet)[BUILTIN_COUNT:] == [
            "Url_Path",
            "URL_SCHEME",
            "URL_HOST",
            "URL_PORT",
        ]
        sheet.set_cells(
            [
                ("A1", '=URL_PORT("http://x:81")'),
                ("A2", '=URL_PATH("http://x")'),
                ("A3", '=URL_QUERY("http://x")'),
            ]
        )
        assert (sheet.get_typed("A1"), sheet.get_typed("A2"), sheet.get_typed("A3")) == (
            81,
            "mine",
            "#NAME?",
        )

    def test_sheets_are_independent(self, url):
        plain = orvel.Sheet()
        for sheet in (url, plain):
            sheet.set_cells([("A1", '=URL_HOST("https://x.org")')])
        assert url.get_typed("A1") == "x.org"
        assert plain.get_typed("A1") == "#NAME?"

    def test_no_cell_types_are_added(self, url):
        url.set_cells([("A1", "https://x.org"), ("A2", "2024-06-15")])
        assert url.get_all_typed() == {"A1": "https://x.org", "A2": "2024-06-15"}

    def test_before_the_datetime_package(self, url):
        url.register_datetime()
        assert calc(url, '=YEAR(DATE(2024, 1, 1)) & URL_SCHEME("ftp://x")') == "2024ftp"


class TestRecalculation:
    def test_dependents_follow_an_edited_url(self, url):
        url.set_cells(
            [
                ("A1", "https://x.org/a/b?q=1"),
                ("B1", "=URL_HOST(A1)"),
                ("B2", "=URL_PATH_SEGMENT(A1, -1)"),
                ("B3", '=URL_PARAM(A1, "q")'),
                ("B4", '=URL_JOIN(A1, "../c")'),
            ]
        )
        assert [url.get_typed(c) for c in ("B1", "B2", "B3", "B4")] == [
            "x.org",
            "b",
            "1",
            "https://x.org/c",
        ]
        url.set_cells([("A1", "http://Y.org:81/z?q=a+b")])
        assert [url.get_typed(c) for c in ("B1", "B2", "B3", "B4")] == [
            "y.org",
            "z",
            "a b",
            "http://y.org:81/c",
        ]
        url.set_cells([("A1", "not a url")])
        assert url.get_typed("B1") == VALUE + "URL_HOST: invalid URL (relative URL without a base)"

    def test_urls_spilled_from_an_array(self, url):
        url.set_cells(
            [("A1", "https://a.org"), ("A2", "https://b.org"), ("B1", "=URL_HOST(A1:A2)")]
        )
        # Arguments are flattened: two cells are two arguments.
        assert url.get_typed("B1") == VALUE + "URL_HOST: expected 1 arg"


def test_encoded_form_parameters_round_trip_through_url_param(url):
    value = "a b&c=d+é%"
    text = "https://x.org/?" + urlencode({"k": value, "other": "x"})
    assert calc(url, "=URL_PARAM(A1, B1)", text, "k") == value


@pytest.fixture(scope="module")
def shared_url():
    return package_sheet("url")


# Texts rich in what percent-decoding looks at, with anything else mixed in.
escape_texts = st.text(
    alphabet=st.one_of(
        st.sampled_from("%%%+0123456789abcdefABCDEFxyz/"),
        st.characters(blacklist_categories=("Cs",)),
    ),
    max_size=30,
)


class TestProperties:
    @settings(max_examples=300, deadline=None)
    @given(st.text(max_size=60))
    def test_decode_of_encode_gives_the_text_back(self, shared_url, text):
        assert calc(shared_url, "=URL_ENCODE(A1)", text) == encoded(text)
        assert calc(shared_url, "=URL_DECODE(URL_ENCODE(A1))", text) == text

    @settings(max_examples=300, deadline=None)
    @given(escape_texts)
    def test_decode_matches_python_unquote(self, shared_url, text):
        try:
            expected = unquote_to_bytes(text).decode("utf-8")
        except UnicodeDecodeError:
            expected = VALUE + "URL_DECODE: result is not valid UTF-8"
        assert calc(shared_url, "=URL_DECODE(A1)", text) == expected

    @settings(max_examples=200, deadline=None)
    @given(
        st.dictionaries(
            st.text(min_size=1, max_size=8), st.text(max_size=12), min_size=1, max_size=4
        ),
        st.data(),
    )
    def test_form_encoded_parameters_come_back_decoded(self, shared_url, pairs, data):
        name = data.draw(st.sampled_from(sorted(pairs)))
        text = "https://x.org/p?" + urlencode(pairs)
        assert calc(shared_url, "=URL_PARAM(A1, B1)", text, name) == pairs[name]

    @settings(max_examples=300, deadline=None)
    @given(
        st.text(
            alphabet=st.one_of(
                st.sampled_from("%%%+0123456789abcdefABCDEF=?/ "),
                st.characters(blacklist_characters="&#", blacklist_categories=("Cc", "Cs")),
            ),
            max_size=30,
        )
    )
    def test_a_raw_parameter_value_decodes_as_python_decodes_forms(self, shared_url, value):
        # "+" is a blank, escapes are bytes, and ill-formed UTF-8 becomes U+FFFD per maximal subpart.
        expected = unquote_to_bytes(value.replace("+", " ")).decode("utf-8", "replace")
        text = f"https://x.org/?k={value}&z=1"
        assert calc(shared_url, '=URL_PARAM(A1, "k")', text) == expected

    @settings(max_examples=200, deadline=None)
    @given(
        st.lists(
            st.text(alphabet=string.ascii_letters + "é€-_", min_size=1, max_size=6),
            min_size=1,
            max_size=6,
        ),
        st.data(),
    )
    def test_path_segments_count_from_both_ends(self, shared_url, segments, data):
        text = "https://x.org/" + "/".join(encoded(segment) for segment in segments)
        index = data.draw(st.integers(1, len(segments)))
        got = calc(shared_url, "=URL_PATH_SEGMENT(A1, B1)", text, index)
        assert got == segments[index - 1]
        assert calc(shared_url, "=URL_PATH_SEGMENT(A1, B1)", text, index - len(segments) - 1) == got
