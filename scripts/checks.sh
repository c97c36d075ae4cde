# What the check scripts share (sourced): the project's version, and named
# checks counted so that a script runs all of them and fails at the end.
#   fail NAME...   reports a failed check
#   pass NAME...   reports a passed one
version=$(bash "$root/scripts/version.sh")
failures=0
fail() {
  echo "FAILED $*"
  failures=$((failures + 1))
}
pass() { echo "ok $*"; }
