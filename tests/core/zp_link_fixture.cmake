# Builds a folder tree with symbolic links for the Windows file-system tests (run natively by CTest
# before the tests, because a program under Wine cannot create them; Wine shows a directory link
# as a directory reparse point, like a junction).
#   cmake -DROOT=<folder> -P zp_link_fixture.cmake
file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}/tree/sub" "${ROOT}/outside")
file(WRITE "${ROOT}/tree/own.txt" "own")
file(WRITE "${ROOT}/tree/sub/deep.txt" "deep")
file(WRITE "${ROOT}/outside/precious.txt" "precious")
file(CREATE_LINK "${ROOT}/outside" "${ROOT}/tree/dirlink" SYMBOLIC)
