#!/usr/bin/env python3
"""The batch-scope check of the model library (cmake/model-file-scope) on small files
written here: what it refuses, what it lets through, and what its findings name.

  python3 model_file_scope_test.py
"""
import importlib.machinery
import importlib.util
import os
import tempfile
import unittest

_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model-file-scope")
_loader = importlib.machinery.SourceFileLoader("model_file_scope", _PATH)
_spec = importlib.util.spec_from_loader("model_file_scope", _loader)
scope = importlib.util.module_from_spec(_spec)
_loader.exec_module(scope)

# Camera 128A's start list as it was: the body numbers of port_step taken by a directive
# inside the anonymous namespace, where a neighbour's file-local kBodyKeptSource (133B's 6)
# was found first.
OLD_128A = """
#include "models/uncooled_f/port_sensor_model.h"
namespace ostrel::models::uncooled_f {
namespace {
using namespace port_step;
constexpr Step kStart[] = {step::Body(kBodyKeptSource)};
}  // namespace
}  // namespace ostrel::models::uncooled_f
"""
NEIGHBOUR_133B = """
namespace ostrel::models::uncooled_f {
namespace {
constexpr uint16_t kBodyKeptSource = 6;
}
}
"""
# 1007's form: the directive at the namespace's own scope.
OLD_1007 = """
namespace ostrel::models::uncooled_b {
using namespace direct_step;
int CModel1007::Start() { return RunSteps(kStartUp); }
}
"""


class Tree:
    def __init__(self, files):
        self.dir = tempfile.TemporaryDirectory()
        for rel, text in files.items():
            path = os.path.join(self.dir.name, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

    def findings(self, batched, alone=()):
        return scope.findings(self.dir.name, batched, alone)


def findings_of(files, alone=()):
    return Tree(files).findings([f for f in files if f not in alone], alone)


class UsingDirectives(unittest.TestCase):
    def test_the_old_128a_and_1007_forms_are_refused_with_file_line_and_namespace(self):
        found = findings_of({"f/model_128a.cpp": OLD_128A, "b/model_1007.cpp": OLD_1007})
        self.assertEqual(len(found), 2, found)
        self.assertTrue(found[0].startswith("f/model_128a.cpp:5: `using namespace port_step;`"), found[0])
        self.assertTrue(found[1].startswith("b/model_1007.cpp:3: `using namespace direct_step;`"), found[1])

    def test_a_file_compiled_alone_is_still_refused(self):
        # Alone today, batched after the next move: the directive is refused either way.
        found = findings_of({"f/model_128a.cpp": OLD_128A}, alone=("f/model_128a.cpp",))
        self.assertEqual(len(found), 1, found)

    def test_forms_that_reach_no_other_file_pass(self):
        cases = {
            "inside a function": "namespace a {\nvoid F() {\n  using namespace step;\n  Go();\n}\n}\n",
            "inside a class's member function": "namespace a {\nstruct C {\n  void F() { using namespace step; }\n};\n}\n",
            "std literals": "namespace a {\nusing namespace std::chrono_literals;\nusing namespace std::literals;\n}\n",
            "a testing namespace": "namespace a {\nusing namespace ::testing;\n}\n",
            "a using-declaration": "namespace a {\nusing port_step::kBodyKeptSource;\n}\n",
            "comments and strings": ('// using namespace step;\n/* using namespace step; */\n'
                                     'const char* k = "using namespace step;";\n'
                                     'const char* r = R"x(using namespace step;)x";\n'),
            "a macro line": "#define OPEN using namespace step;\n",
        }
        for what, text in cases.items():
            with self.subTest(what):
                self.assertEqual(findings_of({"a/x.cpp": text}), [])

    def test_a_header_is_not_read(self):
        # Every file including a header sees its directive, in a batch or alone.
        self.assertEqual(findings_of({"a/x.h": OLD_1007}), [])

    def test_a_directive_after_a_nested_body_is_still_at_namespace_scope(self):
        text = ("namespace a {\nstruct S { int f() { return 1; } };\n"
                "constexpr auto k = [] { return 2; }();\nusing namespace step;\n}\n")
        found = findings_of({"a/x.cpp": text})
        self.assertEqual(len(found), 1, found)
        self.assertTrue(found[0].startswith("a/x.cpp:4:"), found[0])


class FileLocalTwins(unittest.TestCase):
    def assertOneTwin(self, files, name):
        found = findings_of(files)
        self.assertEqual(len(found), 1, found)
        self.assertIn(f"`{name}`", found[0])

    def test_the_same_file_local_name_in_two_files_of_a_namespace_is_refused(self):
        fixed_128a = OLD_128A.replace("using namespace port_step;\n", "").replace(
            "(kBodyKeptSource)", "(port_step::kBodyKeptSource)")
        twin = "namespace ostrel::models::uncooled_f {\nnamespace {\nconstexpr uint16_t kBodyKeptSource = 7;\n}\n}\n"
        found = findings_of({"f/model_128a.cpp": fixed_128a + twin, "f/model_133b.cpp": NEIGHBOUR_133B})
        self.assertEqual(len(found), 1, found)
        self.assertIn("file-local `kBodyKeptSource` in namespace ostrel::models::uncooled_f", found[0])
        self.assertIn("f/model_128a.cpp:", found[0])
        self.assertIn("f/model_133b.cpp:4", found[0])

    def test_every_kind_of_declaration_is_named(self):
        kinds = {
            "object": "constexpr std::array<Step, 2> kX = {};",
            "function": "int kX(int a) { return a; }",
            "function declaration": "int kX(int a);",
            "struct": "struct kX { int a; };",
            "enum": "enum class kX : uint8_t { kA };",
            "alias": "using kX = std::array<int, 2>;",
            "template": "template <typename T>\nconstexpr T kX(T v) { return v; }",
            "lambda initialiser": "const auto kX = [](int a) { return a; };",
        }
        for what, decl in kinds.items():
            with self.subTest(what):
                one = "namespace a {\nnamespace {\n" + decl + "\n}\n}\n"
                self.assertOneTwin({"a/one.cpp": one, "a/two.cpp": one}, "kX")

    def test_a_using_declaration_meets_a_file_local_object_of_its_name(self):
        # Families A11 and A12: one file's kBodyModeSetup, the other's taken from the
        # three-readout steps; in one batch the using-declaration does not compile.
        own = "namespace a {\nnamespace {\nconstexpr uint16_t kBodyModeSetup = 1;\n}\n}\n"
        taken = "namespace a {\nnamespace {\nusing three_readout_step::kBodyModeSetup;\n}\n}\n"
        found = findings_of({"a/a11.cpp": own, "a/a12.cpp": taken})
        self.assertEqual(len(found), 1, found)
        self.assertIn("`kBodyModeSetup`", found[0])
        # The same entity taken by both files is one declaration.
        self.assertEqual(findings_of({"a/a11.cpp": taken, "a/a12.cpp": taken}), [])

    def test_internal_names_at_a_namespaces_own_scope_are_file_local_too(self):
        # Outside the anonymous namespace, `static` and a const object that is not inline
        # are as file-local and meet the other file's anonymous kX; names with external
        # linkage would not link twice, which is the linker's to refuse.
        anon = "namespace a {\nnamespace {\nconstexpr int kX = 1;\n}\n}\n"
        global_anon = "namespace {\nint kX = 1;\n}\n"
        cases = [  # (what, the other file, this file, refused)
            ("static function", anon, "namespace a {\nstatic int kX(long v) { return int(v); }\n}\n", True),
            ("constexpr object", anon, "namespace a {\nconstexpr std::array<int, 2> kX = {1, 2};\n}\n", True),
            ("const object", anon, "namespace a {\nconst Row kX{.id = 2};\n}\n", True),
            ("const pointer", anon, "namespace a {\nconst char* const kX = \"x\";\n}\n", True),
            ("static at global scope", global_anon, "static int kX = 2;\n", True),
            ("inline constexpr", anon, "namespace a {\ninline constexpr int kX = 2;\n}\n", False),
            ("extern const", anon, "namespace a {\nextern const int kX = 2;\n}\n", False),
            ("constexpr function", anon, "namespace a {\nconstexpr int kX(int v) { return v; }\n}\n", False),
            ("pointer to const", anon, "namespace a {\nconst char* kX = \"x\";\n}\n", False),
            ("const reference", anon, "namespace a {\nconst Row& kX = Other();\n}\n", False),
            ("out-of-line static member", anon, "namespace a {\nconstexpr int Cls::kX;\n}\n", False),
        ]
        for what, other, text, refused in cases:
            with self.subTest(what):
                files = {"a/one.cpp": other, "a/two.cpp": text}
                if refused:
                    self.assertOneTwin(files, "kX")
                else:
                    self.assertEqual(findings_of(files), [])

    def test_a_namespace_alias_is_named_by_its_alias(self):
        # The 9568 x 6380 cameras and cd14 both alias the second map's namespace as sm:
        # one namespace under one name, which a batch declares once.
        def alias(target):
            return "namespace a {\nnamespace {\nnamespace sm = " + target + ";\n}\n}\n"
        self.assertEqual(findings_of({"a/one.cpp": alias("second_map"), "a/two.cpp": alias("second_map")}), [])
        found = findings_of({"a/one.cpp": alias("second_map"), "a/two.cpp": alias("::b::third_map")})
        self.assertEqual(len(found), 1, found)
        self.assertIn("file-local `sm`", found[0])
        # The target is not a name of the file.
        target_twin = "namespace a {\nnamespace {\nconstexpr int second_map = 1;\n}\n}\n"
        self.assertEqual(findings_of({"a/one.cpp": alias("second_map"), "a/two.cpp": target_twin}), [])

    def test_names_that_never_meet_pass(self):
        a = "namespace a {\nnamespace {\nconstexpr int kX = 1;\n}\n}\n"
        cases = {
            "another namespace": {"a/one.cpp": a, "b/two.cpp": a.replace("namespace a", "namespace b")},
            "a name outside the anonymous namespace": {"a/one.cpp": a,
                                                       "a/two.cpp": "namespace a {\nint Use() { int kX = 2; return kX; }\n}\n"},
            "a member of a file-local class": {"a/one.cpp": a,
                                               "a/two.cpp": "namespace a {\nnamespace {\nstruct S { int kX; };\n}\n}\n"},
            "a function's local": {"a/one.cpp": a,
                                   "a/two.cpp": "namespace a {\nnamespace {\nint F() { constexpr int kX = 3; return kX; }\n}\n}\n"},
        }
        for what, files in cases.items():
            with self.subTest(what):
                self.assertEqual(findings_of(files), [])

    def test_a_file_compiled_alone_meets_no_twin(self):
        a = "namespace a {\nnamespace {\nconstexpr int kX = 1;\n}\n}\n"
        self.assertEqual(findings_of({"a/one.cpp": a, "a/two.cpp": a}, alone=("a/two.cpp",)), [])


class CommandLine(unittest.TestCase):
    def test_the_status_says_whether_anything_was_found(self):
        tree = Tree({"a/clean.cpp": "namespace a {\n}\n", "a/old.cpp": OLD_1007})
        self.assertEqual(scope.main(["model-file-scope", tree.dir.name, "a/clean.cpp"]), 0)
        self.assertEqual(scope.main(["model-file-scope", tree.dir.name, "a/clean.cpp", "--alone", "a/old.cpp"]), 1)


if __name__ == "__main__":
    unittest.main()
