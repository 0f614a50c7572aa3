"""Tests known to fail in one engine, each with the reason, until the page is fixed
there. The harness runs them as expected failures: they are reported, they do not
fail the run, and one that passes does fail it, so that this list is emptied as
soon as the fix lands.

Keys are "Class.test_method" of test_page.py."""

import unittest

# WebKit cannot read a file chosen on the page inside the worker it is posted to
# (FileReaderSync and Blob.arrayBuffer() there end in NotReadableError), so every
# matrix and data file fails with "Stream read error".
WEBKIT_WORKER_CANNOT_READ_FILES = ("in WebKit a worker cannot read a File posted to it", "Stream read error")

# engine -> {"Class.test_method": (reason, the page's text that shows it)}
KNOWN_FAILURES = {
    "chromium": {},
    "firefox": {},
    # Every test that reads a matrix or a data file.
    "webkit": {
        "Accessibility.test_no_violations_in_any_state": WEBKIT_WORKER_CANNOT_READ_FILES,
        "DiscChooser.test_every_disc_can_be_found_by_run_set_and_position": WEBKIT_WORKER_CANNOT_READ_FILES,
        "Flow.test_a_failed_matrix_read_keeps_the_matrix_in_use": WEBKIT_WORKER_CANNOT_READ_FILES,
        "Flow.test_a_file_chosen_before_any_matrix_starts_once_one_is_read": WEBKIT_WORKER_CANNOT_READ_FILES,
        "Flow.test_cancel": WEBKIT_WORKER_CANNOT_READ_FILES,
        "Flow.test_dropped_files_are_corrected_too": WEBKIT_WORKER_CANNOT_READ_FILES,
        "Flow.test_files_run_side_by_side": WEBKIT_WORKER_CANNOT_READ_FILES,
        "Forgiving.test_a_matrix_dropped_with_data_files_corrects_them": WEBKIT_WORKER_CANNOT_READ_FILES,
        "Forgiving.test_choices_are_remembered_but_no_file": WEBKIT_WORKER_CANNOT_READ_FILES,
        "Forgiving.test_leaving_while_a_file_is_corrected_asks_first": WEBKIT_WORKER_CANNOT_READ_FILES,
        "Forgiving.test_results_can_be_removed_and_let_go_of_their_files": WEBKIT_WORKER_CANNOT_READ_FILES,
        "Forgiving.test_the_same_file_chosen_twice_says_so": WEBKIT_WORKER_CANNOT_READ_FILES,
        "MatrixFiles.test_a_semicolon_matrix_with_decimal_commas_is_the_same_matrix": WEBKIT_WORKER_CANNOT_READ_FILES,
        "MatrixFiles.test_files_that_are_no_matrix_keep_their_error_and_get_a_hint_that_fits": WEBKIT_WORKER_CANNOT_READ_FILES,
        "MatrixFiles.test_no_infinity_on_the_scale_of_finite_factors": WEBKIT_WORKER_CANNOT_READ_FILES,
        "Pictures.test_heat_map_grains_positions_and_report": WEBKIT_WORKER_CANNOT_READ_FILES,
        "ReportTable.test_the_table_holds_the_reports_items_under_both_separators": WEBKIT_WORKER_CANNOT_READ_FILES,
        "SameResults.test_downloads_equal_the_command_line_tools_outputs": WEBKIT_WORKER_CANNOT_READ_FILES,
        "SameResults.test_error_texts_are_the_command_line_tools": WEBKIT_WORKER_CANNOT_READ_FILES,
        "Trust.test_a_new_result_is_in_view_right_after_choosing": WEBKIT_WORKER_CANNOT_READ_FILES,
        "Trust.test_a_result_names_its_matrix_and_keeps_it_after_another_is_read": WEBKIT_WORKER_CANNOT_READ_FILES,
        "Trust.test_warnings_are_counted_and_explained": WEBKIT_WORKER_CANNOT_READ_FILES,
    },
}


def mark(engine, module):
    """Marks the engine's known failures among `module`'s test classes (PageTest's):
    each ends as soon as the page shows the text of its reason, and one that fails
    while the page does not show it fails the run."""
    for name, (reason, sign) in KNOWN_FAILURES.get(engine, {}).items():
        class_name, method_name = name.split(".")
        cls = getattr(module, class_name)
        method = getattr(cls, method_name)

        def known_failure(self, method=method, sign=sign):
            self.known_failure_sign = sign
            try:
                return method(self)
            except unittest.SkipTest:
                raise
            except BaseException as e:
                # A failure for another reason is a real one: tearDown reports it.
                if not self.page_shows(sign):
                    self.unexplained_failure = e
                raise

        setattr(cls, method_name, unittest.expectedFailure(known_failure))
        print(f"{engine}: {name} is expected to fail ({reason})")
