@echo off
rem TOPDL.CMD: the nightly run of varnoxel 1.0 from the Task Scheduler.
rem
rem It writes the bulletin as TOPDL.NEW and moves it over TOPDL.BBS only
rem when varnoxel ended with status 0; a move that fails leaves the old
rem bulletin. Every failure keeps the old bulletin and adds the date and
rem its reason to topdl.log, after what varnoxel wrote on a failed run.
rem
rem Set these for your board, each inside its quotes (a path may hold
rem spaces): the directory of varnoxel.exe and of this file, where the
rem tally is made and topdl.log kept; the directory on this PC that is
rem drive C: of the board under DOSBox; the home directory of the board
rem as the board names it; the bulletin directory as the board names it,
rem and the same directory as this PC names it.
setlocal
set "VXDIR=D:\varnoxel"
set "VARNOXEL_DRIVE_C=D:\DOSBox\C"
set "DESIRE=C:\DESIRE"
set "BOARDTEXT=C:\DESIRE\TEXT"
set "TEXT=D:\DOSBox\C\DESIRE\TEXT"

set "LOG=%VXDIR%\topdl.log"
cd /d "%VXDIR%"
if errorlevel 1 goto nodir
if not exist "%VXDIR%\varnoxel.exe" goto noprog
if exist "%TEXT%\TOPDL.NEW" del /f /q "%TEXT%\TOPDL.NEW"
if exist "%TEXT%\TOPDL.NEW" goto nodel

rem The console messages of the run and its runtime error line go to
rem topdl.out, which a failure adds to the log.
"%VXDIR%\varnoxel.exe" 1 "%BOARDTEXT%\TOPDL.NEW" > "%VXDIR%\topdl.out" 2>&1
set STATUS=%errorlevel%
if not "%STATUS%"=="0" goto failed
if not exist "%TEXT%\TOPDL.NEW" goto nonew
rem A read-only bulletin is one the sysop keeps: Windows would refuse
rem the move, and the batch says so itself wherever it runs.
set "ATTR=---------"
if exist "%TEXT%\TOPDL.BBS" for %%F in ("%TEXT%\TOPDL.BBS") do set "ATTR=%%~aF"
if "%ATTR:~1,1%"=="r" goto readonly
move /y "%TEXT%\TOPDL.NEW" "%TEXT%\TOPDL.BBS" > nul
if errorlevel 1 goto nomove
goto :eof

:nodir
set "WHY=%VXDIR% cannot be made the current directory"
goto log
:noprog
set "WHY=%VXDIR%\varnoxel.exe is not there"
goto log
:nodel
set "WHY=the TOPDL.NEW of a night before cannot be deleted"
goto log
:nonew
set "WHY=varnoxel wrote no TOPDL.NEW"
goto log
:readonly
set "WHY=TOPDL.BBS is read-only"
goto log
:nomove
set "WHY=TOPDL.NEW cannot be moved over TOPDL.BBS"
goto log
:failed
type "%VXDIR%\topdl.out" >> "%LOG%"
set "WHY=status %STATUS%, see README.TXT"
goto log

:log
>> "%LOG%" echo %DATE% %TIME% TOPDL.CMD failed, the old bulletin stays: %WHY%
exit /b 1
