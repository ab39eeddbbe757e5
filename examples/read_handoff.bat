@echo off
rem A program for the -O switch of piyomaru on Windows, where a .py file
rem cannot be started by itself: runs read_handoff.py, which lies beside this
rem file, with the arguments piyomaru gives (2, the last index, 1995). The
rem segment's handle is inherited by Python through this batch file.
rem     piyomaru -SK -Oexamples\read_handoff.bat results\*.txt
python "%~dp0read_handoff.py" %*
exit /b %errorlevel%
