@echo off
rem TOPDL.CMD: the nightly run of varnoxel 1.0 from the Task Scheduler.
rem
rem It writes the bulletin as TOPDL.NEW and moves it over TOPDL.BBS only
rem when varnoxel ended with status 0 and wrote it, and the move went
rem well. Every night adds one line to topdl.log, beside this file: the
rem date, the time, the status and what it means. The batch ends with
rem status 0 after a good night; after a failed one, with the status of
rem the run, or 99 where the batch itself failed, and the old bulletin
rem stays.
rem
rem Set these for your board, each inside its quotes (a path may hold
rem spaces): the directory of varnoxel.exe and of this file, where the
rem tally is made; the directory on this PC that is drive C: of the board
rem under DOSBox; the home directory of the board as the board names it;
rem the bulletin directory as the board names it, and the same directory
rem as this PC names it.
setlocal
set "VXDIR=D:\varnoxel"
set "VARNOXEL_DRIVE_C=D:\DOSBox\C"
set "DESIRE=C:\DESIRE"
set "BOARDTEXT=C:\DESIRE\TEXT"
set "TEXT=D:\DOSBox\C\DESIRE\TEXT"

rem The log lies beside this file, so that a night whose lines above name
rem no directory still says so; where that directory takes no line, the
rem line goes to topdl.log in TEMP. Every line of the night ends with
rem its redirection: a blank before it would end the line too.
set "LOG=%~dp0topdl.log"
set "WHY="
cd /d "%VXDIR%" 2> nul
if errorlevel 1 goto nodir
if not exist "%VXDIR%\varnoxel.exe" goto noprog
if exist "%TEXT%\TOPDL.NEW" del /f /q "%TEXT%\TOPDL.NEW"
if exist "%TEXT%\TOPDL.NEW" goto nodel

rem The runtime error line of a failed run, its standard output, goes to
rem topdl.out, and its console to topdl.err, both kept until the next night.
"%VXDIR%\varnoxel.exe" 1 "%BOARDTEXT%\TOPDL.NEW" > "%VXDIR%\topdl.out" 2> "%VXDIR%\topdl.err"
set "STATUS=%errorlevel%"
if not "%STATUS%"=="0" goto failed
if not exist "%TEXT%\TOPDL.NEW" goto nonew
rem A read-only bulletin is one the sysop keeps: Windows would refuse
rem the move, and the batch says so itself wherever it runs.
set "ATTR=---------"
if exist "%TEXT%\TOPDL.BBS" for %%F in ("%TEXT%\TOPDL.BBS") do set "ATTR=%%~aF"
if "%ATTR:~1,1%"=="r" goto readonly
move /y "%TEXT%\TOPDL.NEW" "%TEXT%\TOPDL.BBS" > nul
if errorlevel 1 goto nomove
set "WHY=status 0, the new bulletin is in place"
goto log

:nodir
set "WHY=VXDIR, %VXDIR%, is no directory that can be made the current one"
goto own
:noprog
set "WHY=%VXDIR%\varnoxel.exe is not there"
goto own
:nodel
set "WHY=the TOPDL.NEW of a night before cannot be deleted"
goto own
:nonew
set "WHY=varnoxel wrote no TOPDL.NEW"
goto own
:readonly
set "WHY=TOPDL.BBS is read-only"
goto own
:nomove
set "WHY=TOPDL.NEW cannot be moved over TOPDL.BBS"
goto own
:own
set "STATUS=99"
set "WHY=status 99, %WHY%, the old bulletin stays"
goto log

rem The status of a failed run, by the exit status table of README.TXT,
rem and its runtime error line.
:failed
set "WHY=a code of Windows"
if "%STATUS%"=="1" set "WHY=usage: the node or DESIRE"
if "%STATUS%"=="2" set "WHY=file not found"
if "%STATUS%"=="3" set "WHY=path not found"
if "%STATUS%"=="4" set "WHY=too many open files"
if "%STATUS%"=="5" set "WHY=access denied"
if "%STATUS%"=="6" set "WHY=invalid handle"
if "%STATUS%"=="8" set "WHY=not enough memory"
if "%STATUS%"=="25" set "WHY=a seek error"
if "%STATUS%"=="29" set "WHY=a write fault"
if "%STATUS%"=="30" set "WHY=a read fault"
if "%STATUS%"=="31" set "WHY=a general failure"
if "%STATUS%"=="32" set "WHY=another program holds the file"
if "%STATUS%"=="100" set "WHY=a file read short"
if "%STATUS%"=="101" set "WHY=the disk is full"
if "%STATUS%"=="123" set "WHY=a name Windows does not allow"
if "%STATUS%"=="206" set "WHY=a path too long"
set "RUNLINE="
set /p RUNLINE=< "%VXDIR%\topdl.out"
if defined RUNLINE set "WHY=%WHY% (%RUNLINE%)"
set "WHY=status %STATUS%, %WHY%, the old bulletin stays"

:log
echo %DATE% %TIME% TOPDL.CMD: %WHY%>>"%LOG%"
if not exist "%LOG%" echo %DATE% %TIME% TOPDL.CMD: %WHY%, and %LOG% takes no line>>"%TEMP%\topdl.log"
exit /b %STATUS%
