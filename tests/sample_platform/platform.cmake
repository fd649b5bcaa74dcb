# A sample platform, the smallest that runs a whole program: the screens it
# is shown go to a file, its keys come from a file. It applies only when
# named (-DQB_PLATFORM=sample); the sample_platform job of scripts/setup.sh
# copies it into a copy of the tree as sample/ and walks the demonstration
# through it. Its programs are executables.
qb_platform(sample BACKEND SampleBackend)
