# Sourced by the build scripts: the compiler cache lives outside the clone, where ccache keeps it
# by default ($CCACHE_DIR when set), so a fresh clone on a machine that has built before reuses
# it. Paths below the project root are hashed relative to it, so clones in other folders share
# the cached objects.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
